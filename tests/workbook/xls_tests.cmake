# BIFF reader, writer and table tests
