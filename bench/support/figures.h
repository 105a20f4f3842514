#pragma once
// Summaries of a run's samples, and the one-line form every benchmark prints them in.
#include <string>
#include <string_view>
#include <vector>

// The sample at the nearest rank for fraction q (0.5 median, 0.9, 0.99) of the values;
// 0 when there are none.
double quantile(std::vector<double> values, double q);
double minimum(const std::vector<double>& values);
double maximum(const std::vector<double>& values);

// "<what>: <value> <unit>   (goal <goal>)", one line on standard output.
void print_figure(std::string_view what, double value, int decimals, std::string_view unit, std::string_view goal);
// A line of context under the figures, such as how the run was set up.
void print_note(std::string_view text);
// Control characters written out (ESC as \e, others as \xNN), so a frame's bytes can be
// read on one line.
std::string visible_bytes(std::string_view bytes);
