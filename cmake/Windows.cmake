# The Windows build's package (make windows): build-win/zolbarix-<version>-windows-x64.zip.
