# Cluster labels of any kind as whole numbers: only which units share a label counts.
.labels <- function(x, what) {
  if (inherits(x, "karvelt")) x <- karveltClu(x)
  if (!is.atomic(x) || !is.null(dim(x)) || length(x) == 0) {
    stop(what, " must be a vector giving each unit's cluster, not ", .shown(x), ".")
  }
  if (anyNA(x)) stop(what, " gives no cluster for some units (NA).")
  as.integer(factor(x))
}

crand <- function(clu1, clu2) {
  a <- .labels(clu1, "clu1")
  b <- .labels(clu2, "clu2")
  if (length(a) != length(b)) {
    stop("clu1 gives ", length(a), " units, clu2 ", length(b),
         ": only partitions of the same units can be compared.")
  }
  unname(kv_compare(a, b)["ari"])
}
