# Run in place of the Windows build's end-to-end tests when the build was configured without the X11 test
# tools of a Linux build.
message(FATAL_ERROR "e2e_windows needs the X11 test tools of a Linux build: configure this tree with "
                    "-DDAVLO_XGRAB=<linux build>/tests/x11/xgrab (scripts/test.sh does), or run scripts/test.sh")
