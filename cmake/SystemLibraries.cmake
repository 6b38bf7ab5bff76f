# Debian's JUCE tree has its bundled codecs and image libraries removed, so every target
# that links JUCE's modules links the system's copies instead.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVANE_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisfile vorbisenc ogg)
