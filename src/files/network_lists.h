// Networks whose ties are given as lists of arcs or edges, in the layouts usual network tools
// write, instead of as a matrix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvelt {

class TextFile;

// `i j [value]` lines, or `i j1 j2 ...` lines; an edge is a tie both ways.
enum class TieList { Arcs, Edges, ArcsList, EdgesList };

// The list a star line's word starts ("Arcs", "Edges", "Arcslist", "Edgeslist", any case);
// none for any other word.
std::optional<TieList> TieListOf(std::string_view word);

// Reads the word right after a star (up to a blank or the line end).
std::string TieListWord(TextFile& f);

// Reads list sections, the first of kind `first` (its star line already read), until the end of
// the file or a star line of another kind, into `matrix` (the tie from i to j at (i - 1) * n + j,
// position 0 unused). Values are whole or real (ReadTieValue). A pair given more than once has
// the sum of its values. A unit number outside 1..n, a bad token or a sum outside the 32-bit
// range throws with the file, line and token, and leaves `matrix` as it was.
void ReadTieLists(TextFile& f, TieList first, int n, std::vector<double>& matrix);

// A "*Network" line before the "*Vertices" line names the network; it is skipped.
void SkipNetworkLine(TextFile& f);

}  // namespace karvelt
