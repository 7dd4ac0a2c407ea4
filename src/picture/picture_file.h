// The picture of the best clustering written from a program that has no window system of its own
// (the console): Qt's offscreen platform is used unless another one is set.
#pragma once

#include <string>
#include <vector>

#include "picture/k_plot_layout.h"

namespace karvelt {

struct AnalysisState;
struct PictureLayout;

// Writes the picture of the state's best clustering (the network as loaded without a series) as
// PNG, SVG or PDF by the extension of `path`. False with a message in `error`.
bool WritePictureFile(const AnalysisState& s, const std::string& path, std::string& error);
// The same for a layout taken from a state earlier (the library keeps the layout, not the state).
bool WriteLayoutPictureFile(const PictureLayout& layout, const std::string& path,
                            std::string& error);
// The same, scaled to fit `width` x `height` pixels (its proportions kept, centred on white);
// 0 x 0 is the picture's own size.
bool WriteSizedPictureFile(const AnalysisState& s, const std::string& path, int width, int height,
                           std::string& error);

// The plot of best error (and RF) against k of a run's series, PNG, SVG or PDF by the extension.
bool WriteKPlotFile(const std::vector<KPlotRow>& rows, const std::string& path,
                    std::string& error);

}  // namespace karvelt
