# Debian's JUCE tree has its bundled codecs and image libraries removed, so every target
# that links JUCE's modules links the system's copies instead.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVANE_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisfile vorbisenc ogg)

# Command lines (corvane-analyze's and the standalone app's) are read by CLI11.
find_package(CLI11 CONFIG REQUIRED)
