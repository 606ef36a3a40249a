// The font search on Linux and the other Unix systems, through fontconfig.
//
// fontconfig reads every file of a font folder it holds no valid cache for, each opened by FreeType
// as a plain file and waited on: a FIFO in such a folder holds it, and so the game's start, for ever
// (fc-list hangs as well). So before fontconfig reads the folders its configuration names, they are
// walked as it walks them (subfolders and links followed, names beginning with a dot passed over)
// for anything that is neither a regular file nor a folder. Where there is such a thing, the folders
// free of one are given to fontconfig whole (their caches still used), the regular files beside it
// one by one, and Log.txt names what was left out. The walk reads only folders and file kinds, a few
// hundred entries on a usual system.
#include "kit/os/os.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// As far as the walk goes; fontconfig reads what lies beyond as it always did.
constexpr int MaxFolderDepth = 32;
constexpr size_t MaxFolderEntries = 200000;
// The pixel size a face is opened at to see that it opens.
constexpr int TrialSize = 16;

template <typename T> const FcChar8* FcText(T text) {
    return reinterpret_cast<const FcChar8*>(text);
}

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// The font folders as fontconfig may be given them.
struct FolderWalk {
    std::vector<std::string> wholeFolders; // free of anything but files and folders, subfolders and all
    std::vector<std::string> looseFiles;   // the regular files of a folder that is not
    std::vector<std::string> notRegular;   // what is neither, and what it is, for Log.txt
    std::set<std::pair<dev_t, ino_t>> seen;
    size_t entries = 0;
};

// Whether the folder and everything under it (as far as the walk goes) is regular files and
// folders. When it is not, what of it is goes into walk: its sound subfolders whole, its own
// regular files one by one.
bool Sound(const std::string& folder, int depth, FolderWalk* walk) {
    if (depth > MaxFolderDepth || walk->entries > MaxFolderEntries) return true;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return true; // fontconfig cannot read it either
    std::vector<std::string> files, folders;
    bool sound = true;
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.') continue; // fontconfig passes these over too
        if (++walk->entries > MaxFolderEntries) break;
        const std::string path = folder + "/" + entry->d_name;
        if (entry->d_type == DT_REG) {
            files.push_back(path);
            continue;
        }
        struct stat status;
        if (stat(path.c_str(), &status) != 0) continue; // a dangling link: nothing to open
        if (S_ISREG(status.st_mode)) {
            files.push_back(path);
        } else if (S_ISDIR(status.st_mode)) {
            if (walk->seen.insert({status.st_dev, status.st_ino}).second) folders.push_back(path);
        } else {
            walk->notRegular.push_back(path + " is " + KindOf(status.st_mode));
            sound = false;
        }
    }
    closedir(listing);
    std::vector<std::string> soundFolders;
    for (const std::string& subfolder : folders) {
        if (Sound(subfolder, depth + 1, walk))
            soundFolders.push_back(subfolder);
        else
            sound = false;
    }
    if (sound) return true;
    walk->wholeFolders.insert(walk->wholeFolders.end(), soundFolders.begin(), soundFolders.end());
    walk->looseFiles.insert(walk->looseFiles.end(), files.begin(), files.end());
    return false;
}

// fontconfig's configuration with its fonts read, the font folders walked first; null when it
// cannot be had. *notes gets what Log.txt should be told.
FcConfig* LoadConfig(std::vector<std::string>* notes) {
    FcConfig* config = FcInitLoadConfig();
    if (!config) return nullptr;
    FolderWalk walk;
    std::vector<std::string> roots;
    FcStrList* folders = FcConfigGetFontDirs(config);
    while (FcChar8* folder = FcStrListNext(folders))
        roots.emplace_back(reinterpret_cast<const char*>(folder));
    FcStrListDone(folders);
    for (const std::string& root : roots) {
        struct stat status;
        if (stat(root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            !walk.seen.insert({status.st_dev, status.st_ino}).second)
            continue;
        if (Sound(root, 0, &walk)) walk.wholeFolders.push_back(root);
    }
    if (walk.notRegular.empty()) {
        if (FcConfigBuildFonts(config)) return config;
        FcConfigDestroy(config);
        return nullptr;
    }
    for (const std::string& what : walk.notRegular)
        notes->push_back(what +
                         " in a font folder: fontconfig would wait on it for ever, so the fonts beside it "
                         "are read one by one");
    // The configuration's own folders let go of, and the sound ones given back, as the application's.
    FcConfigParseAndLoadFromMemory(
        config, FcText("<?xml version=\"1.0\"?><fontconfig><reset-dirs/></fontconfig>"), FcFalse);
    FcStrList* left = FcConfigGetFontDirs(config);
    const bool reset = FcStrListNext(left) == nullptr;
    FcStrListDone(left);
    if (!reset || !FcConfigBuildFonts(config)) { // a fontconfig too old to let go of its folders
        notes->push_back("this fontconfig cannot leave a folder out: no font is looked for");
        FcConfigDestroy(config);
        return nullptr;
    }
    for (const std::string& folder : walk.wholeFolders)
        FcConfigAppFontAddDir(config, FcText(folder.c_str()));
    for (const std::string& file : walk.looseFiles)
        FcConfigAppFontAddFile(config, FcText(file.c_str()));
    return config;
}

// Made once, by the first search: the configuration, and what it had to say.
std::once_flag configLoaded;
FcConfig* config = nullptr;
std::vector<std::string> configNotes;

bool HasAll(FcCharSet* charset, const char32_t* glyphs, int count) {
    for (int i = 0; i < count; ++i)
        if (!FcCharSetHasChar(charset, glyphs[i])) return false;
    return true;
}

FontFit FitOf(FcPattern* face, const FontWanted& wanted) {
    FcCharSet* charset = nullptr;
    FcBool scalable = FcFalse;
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetCharSet(face, FC_CHARSET, 0, &charset) != FcResultMatch) return FontFit::None;
    FcPatternGetInteger(face, FC_SPACING, 0, &spacing);
    const bool fixedPitch = spacing >= FC_DUAL; // mono, or dual-width as CJK faces are
    if (fixedPitch && HasAll(charset, wanted.required, wanted.requiredCount)) return FontFit::Face;
    if (FcPatternGetBool(face, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return FontFit::None;
    if (!HasAll(charset, wanted.readable, wanted.readableCount)) return FontFit::Scalable;
    return fixedPitch ? FontFit::FixedPitchReadable : FontFit::Readable;
}

// Whether the face's file opens as a face through the guards (fontconfig's cache may speak of a file
// that has since become something else); *why when not.
bool Opens(const FontWanted& wanted, const char* file, int index, std::string* why) {
    if (!wanted.open) return true;
    TTF_Font* face = wanted.open(file, index, TrialSize, why);
    if (!face) return false;
    wanted.close(face);
    return true;
}

} // namespace

bool OsFindFont(const FontWanted& wanted, FontFound* found) {
    std::call_once(configLoaded, [] { config = LoadConfig(&configNotes); });
    found->passedOver = configNotes;
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    for (int i = 0; i < wanted.familyCount; ++i)
        FcPatternAddString(pattern, FC_FAMILY, FcText(wanted.families[i]));
    FcPatternAddString(pattern, FC_LANG, FcText(wanted.language));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(wanted.weight));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* candidates = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPattern* best = nullptr;
    FontFit bestFit = FontFit::None;
    for (int i = 0; candidates && i < candidates->nfont && bestFit != FontFit::Face; ++i) {
        FcPattern* face = candidates->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(face, FC_INDEX, 0, &index);
        const FontFit fit = FitOf(face, wanted);
        if (fit <= bestFit) continue;
        std::string why;
        if (!Opens(wanted, reinterpret_cast<const char*>(file), index, &why)) {
            found->passedOver.push_back(std::string("\"") + reinterpret_cast<const char*>(file) +
                                        "\" passed over: " + why);
            continue;
        }
        best = face;
        bestFit = fit;
    }
    if (best) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int weight = FC_WEIGHT_REGULAR, index = 0;
        FcPatternGetString(best, FC_FILE, 0, &file);
        FcPatternGetString(best, FC_FAMILY, 0, &family);
        FcPatternGetInteger(best, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(best, FC_INDEX, 0, &index);
        found->path = reinterpret_cast<const char*>(file);
        found->index = index;
        found->family = family ? reinterpret_cast<const char*>(family) : "?";
        found->weight = FcWeightToOpenType(weight);
        found->fit = bestFit;
    }
    if (candidates) FcFontSetDestroy(candidates);
    FcPatternDestroy(pattern);
    return best != nullptr;
}
