// Colour specifications: the texts ("W+/R", "0/7", "\"RG+/N\"") that name the
// attribute bytes of the colour list.
//
// The colour list is a list of attribute bytes, one per slot: slot 1 standard
// (all writing, clearing, scrolling and boxes), slot 2 enhanced (the field
// being edited, the highlighted menu entry), slot 3 border, slot 4 background,
// slot 5 unselected (fields shown but not edited). It has at least five slots
// and grows when a specification names more.
//
// Grammar of one slot text (case-insensitive, read character by character):
//   B G R   add 1, 2, 4 to the colour being collected
//   W       the colour being collected becomes 7;  N: it becomes 0
//   digits  up to six in a row; their value modulo 16 becomes the colour
//   +       bright foreground (bit 3), wherever it stands, also after the slash
//   *       bright background (bit 7), wherever it stands
//   /       what was collected is the foreground; collecting starts again
//   I       inverse: black on light grey (0x70) whatever else the text says
//   U       underline, which a colour display shows as a blue foreground
//   X       blank: black on black
//   other   ignored (so the quotes around "\"W+/N\"" have no effect)
// Without a slash the collected colour is the foreground on black. Slot texts
// are separated by commas; an empty slot text leaves its slot alone; an
// entirely empty specification resets slots 1-5 to the default; two or three
// slot texts also set slot 5 equal to slot 2.
//
// The canonical form writes every slot: foreground letters, "+" when bright,
// "/", background letters, "*" when bright ("W+/R", "N/W", "GR/N"); applying
// it again restores the whole list exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skelbo2::console {

// The default list: "W/N,N/W,N/N,N/N,N/W".
inline constexpr uint8_t kDefaultColours[5] = {0x07, 0x70, 0x00, 0x00, 0x70};

// Changes the slots that spec names (slots[0] is slot 1). A list shorter than
// five slots is first filled up with the defaults.
void ApplyColourSpec(std::string_view spec, std::vector<uint8_t>& slots);

// The whole list in canonical form.
std::string CanonicalColourSpec(const std::vector<uint8_t>& slots);

// One attribute byte in canonical form ("W+/R").
std::string AttributeSpec(uint8_t attr);

}  // namespace skelbo2::console
