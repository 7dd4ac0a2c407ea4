# A one-mode network as a numeric matrix of finite values.
.oneMode <- function(M) {
  if (is.data.frame(M)) M <- as.matrix(M)
  if (!is.matrix(M) || !(is.numeric(M) || is.logical(M)) || nrow(M) != ncol(M) || nrow(M) < 2) {
    stop("M must be a square numeric matrix of at least two units (a one-mode network), not ",
         .shown(M), ".")
  }
  if (any(!is.finite(M))) stop("M holds values that are not finite numbers (NA, NaN or Inf).")
  storage.mode(M) <- "double"
  M
}

sedist <- function(M, method = "default", handle.interaction = "switch") {
  M <- .oneMode(M)
  if (!(identical(method, "default") || identical(method, "euclidean"))) {
    stop("method must be \"default\" or \"euclidean\" (the corrected Euclidean distance), not ",
         .shown(method), ".")
  }
  rules <- c("switch", "switch1", "switch2", "ignore", "none")
  if (!is.character(handle.interaction) || length(handle.interaction) != 1 ||
      !(handle.interaction %in% rules)) {
    stop("handle.interaction must be one of ", paste(rules, collapse = ", "), ", not ",
         .shown(handle.interaction), ".")
  }
  d <- kv_sedist(M, handle.interaction)
  structure(d[lower.tri(d)], Size = nrow(M), Labels = rownames(M), Diag = FALSE, Upper = FALSE,
            method = "euclidean", class = "dist")
}

REGE <- function(M, E = 1, iter = 3, until.change = TRUE, use.diag = TRUE) {
  M <- .oneMode(M)
  n <- nrow(M)
  if (!is.numeric(E) || !(length(E) == 1 || (is.matrix(E) && all(dim(E) == n))) ||
      any(!is.finite(E))) {
    stop("E must be one number or an n x n matrix of the starting similarities, not ",
         .shown(E), ".")
  }
  if (!is.numeric(iter) || length(iter) != 1 || is.na(iter) || iter < 1 || iter != round(iter)) {
    stop("iter must be a whole number of at least 1, not ", .shown(iter), ".")
  }
  for (a in c("until.change", "use.diag")) {
    v <- get(a)
    if (!is.logical(v) || length(v) != 1 || is.na(v)) stop(a, " must be TRUE or FALSE.")
  }
  r <- kv_rege(M, as.double(E), as.integer(iter), until.change, use.diag)
  dimnames(r$E) <- dimnames(M)
  list(E = r$E, M = M, iter = iter, use.diag = use.diag, rounds = r$iterations)
}
