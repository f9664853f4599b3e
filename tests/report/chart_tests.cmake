# SPDX-License-Identifier: MIT
# The chart's pure parts, its rendering on the offscreen platform, its window and where it opens.
add_parvane_test(verdict_text_test SOURCES verdict_text_test.cpp LIBS parvane_report)
add_parvane_test(year_readout_test SOURCES year_readout_test.cpp LIBS parvane_report)
add_parvane_qtest(fill_regions_test SOURCES fill_regions_test.cpp LIBS parvane_report)
add_parvane_qtest(chart_series_test SOURCES chart_series_test.cpp LIBS parvane_report)
add_parvane_qtest(chart_render_test SOURCES chart_render_test.cpp LIBS parvane_report)
add_parvane_qtest(chart_window_test SOURCES chart_window_test.cpp LIBS parvane_report)
add_parvane_test(legend_corner_test SOURCES legend_corner_test.cpp LIBS parvane_report)
add_parvane_test(window_placement_test SOURCES window_placement_test.cpp LIBS parvane_report)
add_parvane_qtest(figure_save_test SOURCES figure_save_test.cpp LIBS parvane_report)
add_parvane_qtest(chart_plot_test SOURCES chart_plot_test.cpp LIBS parvane_report)
# Qt's PNG writer leaks a row when libpng fails part way, in frames the sanitizer's fast unwinder
# cannot pass: the full stack lets tests/lsan.supp name that leak alone.
set_tests_properties(figure_save_test PROPERTIES
  ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
