#!/usr/bin/env bash
# Builds SDL2, FreeType, SDL2_ttf, libogg and libvorbis for the browser with emscripten, from the
# pinned archives, into one prefix (include/, lib/, lib/pkgconfig/). Called by scripts/web.sh, which
# picks the prefix (a cache outside the clone, keyed by the archives' sums, this file and the emcc
# version) and builds only when the prefix holds no finished build.
#   usage: web_libs.sh ARCHIVE_DIR PREFIX
#
# The sources are compiled directly, as emscripten's own ports do, rather than through the projects'
# CMake: each of the hundreds of configure checks is a whole emcc link (python, clang, wasm-ld, node),
# which took over half an hour for SDL's configure alone on a loaded 2-core machine, while the answers
# are known: SDL ships its emscripten configuration (include/SDL_config_emscripten.h), and the others
# need only wasm32's type sizes.
set -euo pipefail

archives=$1
prefix=$2
jobs=${BARNSTORM_JOBS:-2}
# emcc runs its JavaScript optimizer under node, which finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

(cd "$archives" && sha256sum --quiet -c SHA256SUMS)

work=$(mktemp -d "${TMPDIR:-/tmp}/barnstorm-web-libs.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
for archive in "$archives"/*.tar.gz; do tar xzf "$archive" -C "$work"; done
sdl=$work/SDL2-2.32.10 ttf=$work/SDL2_ttf-2.24.0 freetype=$work/freetype-2.13.3
ogg=$work/libogg-1.3.6 vorbis=$work/libvorbis-1.3.7

# emcc -c is clang run with emcc's own flags, behind a start of Python that costs about a second of
# processor time a file, five times the compile of a small one: the sources are compiled by that clang
# with those flags (emcc --cflags), which gives the same objects byte for byte.
clang="$(em-config LLVM_ROOT)/clang"
version=$(em-config CLANG_ADD_VERSION 2>/dev/null || true)
[ -z "$version" ] || [ "$version" = None ] || [ ! -x "$clang-$version" ] || clang=$clang-$version
emcc_flags=$(emcc --cflags)

# Compiles the sources into lib/NAME.a: compile_library NAME "FLAGS" SOURCE...
compile_library() {
  local name=$1 flags=$2
  shift 2
  mkdir -p "$work/obj/$name"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'o="$1/$(echo "$2" | tr / _).o"; $4 $5 -c -O2 -w $3 "$2" -o "$o" || { echo "failed: $2" >&2; exit 255; }' \
    sh "$work/obj/$name" {} "$flags" "$clang" "$emcc_flags"
  rm -f "$prefix/lib/$name.a"
  emar rcs "$prefix/lib/$name.a" "$work/obj/$name"/*.o
  echo "web libraries: $name ($# sources)"
}

# ---- SDL2: the emscripten drivers, the software renderer, no threads --------------------------------
# emscripten 3.1.6 predates EM_JS_DEPS, which SDL 2.32 uses to ask for JavaScript helpers; an empty
# definition drops the request, and the game's link names the helpers itself (cmake/Web.cmake).
cat >"$work/em_js_deps.h" <<'EOF'
#ifndef EM_JS_DEPS
#define EM_JS_DEPS(tag, deps)
#endif
EOF
# Its audio calls back into the program with the pointer signature 'p' of later emscriptens; 3.1.6
# knows a pointer as the 32-bit integer it is.
sed -i "s/dynCall('vp'/dynCall('vi'/" "$sdl/src/audio/emscripten/SDL_emscriptenaudio.c"
sdl_dirs=(. atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file filesystem/emscripten
  haptic haptic/dummy joystick joystick/emscripten joystick/virtual libm loadso/dlopen locale locale/emscripten
  misc misc/emscripten power power/emscripten render render/software render/opengles2 sensor sensor/dummy stdlib
  thread thread/generic timer timer/unix video video/dummy video/emscripten video/yuv2rgb)
sdl_sources=()
for dir in "${sdl_dirs[@]}"; do sdl_sources+=("$sdl/src/$dir"/*.c); done
compile_library libSDL2 "-include $work/em_js_deps.h -I$sdl/include -I$sdl/src" \
  "${sdl_sources[@]}"
mkdir -p "$prefix/include/SDL2"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"

# ---- FreeType: the TrueType driver and what it needs (IPAGothic is TrueType), no external libraries
ft_sources=(base/ftsystem.c base/ftinit.c base/ftdebug.c base/ftbase.c base/ftbbox.c base/ftbitmap.c
  base/ftglyph.c base/ftmm.c base/ftsynth.c base/ftstroke.c truetype/truetype.c sfnt/sfnt.c smooth/smooth.c
  raster/raster.c psnames/psnames.c gzip/ftgzip.c autofit/autofit.c pshinter/pshinter.c cff/cff.c psaux/psaux.c)
# The module list FreeType registers, cut to the compiled modules.
mkdir -p "$work/ftconfig/freetype/config"
cat >"$work/ftconfig/freetype/config/ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF
compile_library libfreetype "-DFT2_BUILD_LIBRARY -DFT_CONFIG_MODULES_H=<freetype/config/ftmodule.h> -I$work/ftconfig -I$freetype/include" \
  "${ft_sources[@]/#/$freetype/src/}"
cp -r "$freetype/include/." "$prefix/include/freetype2/"
cp "$work/ftconfig/freetype/config/ftmodule.h" "$prefix/include/freetype2/freetype/config/ftmodule.h"

# ---- SDL2_ttf: one source, without HarfBuzz ---------------------------------------------------------
compile_library libSDL2_ttf "-I$prefix/include/SDL2 -I$prefix/include/freetype2 -DTTF_USE_HARFBUZZ=0" "$ttf/SDL_ttf.c"
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"

# ---- libogg and libvorbis ---------------------------------------------------------------------------
mkdir -p "$prefix/include/ogg" "$prefix/include/vorbis"
sed -e 's/@INCLUDE_INTTYPES_H@/1/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/1/' \
  -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
  -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' \
  "$ogg/include/ogg/config_types.h.in" >"$prefix/include/ogg/config_types.h"
cp "$ogg/include/ogg/ogg.h" "$ogg/include/ogg/os_types.h" "$prefix/include/ogg/"
compile_library libogg "-I$prefix/include" "$ogg/src/bitwise.c" "$ogg/src/framing.c"
cp "$vorbis/include/vorbis/"*.h "$prefix/include/vorbis/"
vorbis_sources=(mdct.c smallft.c block.c envelope.c window.c lsp.c lpc.c analysis.c synthesis.c psy.c info.c
  floor1.c floor0.c res0.c mapping0.c registry.c codebook.c sharedbook.c lookup.c bitrate.c)
compile_library libvorbis "-I$prefix/include -I$vorbis/lib" "${vorbis_sources[@]/#/$vorbis/lib/}"
compile_library libvorbisfile "-I$prefix/include" "$vorbis/lib/vorbisfile.c"

# ---- pkg-config files, for the game's CMake ---------------------------------------------------------
# The prefix is found from where the file lies, so that a cache restored elsewhere (a CI cache, a copy)
# still builds.
pc() { # name, requires, cflags, libs
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=\${pcfiledir}/../..
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $1
Description: $1 for emscripten (barnstorm's web build)
Version: 0
Requires: $2
Cflags: $3
Libs: -L\${libdir} $4
EOF
}
pc sdl2 "" "-I\${includedir}/SDL2" "-lSDL2"
pc freetype2 "" "-I\${includedir}/freetype2" "-lfreetype"
pc SDL2_ttf "sdl2 freetype2" "-I\${includedir}/SDL2" "-lSDL2_ttf"
pc ogg "" "-I\${includedir}" "-logg"
pc vorbis "ogg" "-I\${includedir}" "-lvorbis"
pc vorbisfile "vorbis" "-I\${includedir}" "-lvorbisfile"

touch "$prefix/.complete"
