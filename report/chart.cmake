target_link_libraries(parvane_report PUBLIC Qt6::Widgets QCustomPlotQt6::QCustomPlotQt6)
