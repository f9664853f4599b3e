# Office Open XML reader tests
