// FreeImage as it reads every format by itself, with none of the program's
// routing: the reference our readers are compared with on real files.
#pragma once

#include "image_decoder.h"

const ImageDecoder& plainFreeImageDecoder();
