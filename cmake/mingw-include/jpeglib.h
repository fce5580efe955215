/* Declares libjpeg's boolean type before libjpeg's own header, which on Windows expects
   <windows.h> to have declared it. JUCE includes this header inside its own namespace, so the
   typedef lands beside the library's declarations there. */
typedef unsigned char boolean;
#include_next <jpeglib.h>
