# SPDX-License-Identifier: MIT
# The salary versus inflation chart and its figure window.
target_sources(parvane_report PRIVATE
  fill_regions.h fill_regions.cpp
  verdict_text.h verdict_text.cpp
  chart_series.h chart_series.cpp
  year_readout.h year_readout.cpp
  legend_corner.h legend_corner.cpp
  fitted_text_element.h fitted_text_element.cpp
  salary_chart.h salary_chart.cpp
  save_failure_words.h
  figure_toolbar.h figure_toolbar.cpp
  window_placement.h window_placement.cpp
  chart_plot.h chart_plot.cpp
  figure_window.h figure_window.cpp
  chart_warm_up.h chart_warm_up.cpp
)
target_link_libraries(parvane_report PUBLIC Qt6::Widgets QCustomPlotQt6::QCustomPlotQt6)
