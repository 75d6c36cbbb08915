// Boxed display: the box-drawing characters and the grid of formatted boxes.
#include "display/boxes.h"

// Order: top-left, top tee, top-right, left tee, cross, right tee, bottom-left, bottom tee,
// bottom-right, vertical line, horizontal line.
uint8_t box_chars[BOX_CHAR_COUNT] = {0xDA, 0xC2, 0xBF, 0xC3, 0xC5, 0xB4,
                                     0xC0, 0xC1, 0xD9, 0xB3, 0xC4};
