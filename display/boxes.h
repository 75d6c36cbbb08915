// Boxed display: the box-drawing characters and the grid of formatted boxes.
#pragma once

#include <cstdint>

constexpr int BOX_CHAR_COUNT = 11;

// Code page 437 characters: corners, tees, cross, vertical and horizontal lines, in that order.
extern uint8_t box_chars[BOX_CHAR_COUNT];
