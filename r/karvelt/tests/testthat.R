library(testthat)
library(karvelt)
test_check("karvelt")
