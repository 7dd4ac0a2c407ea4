karveltClu <- function(res, which = 1, ...) {
  if (inherits(res, "karvelt") || !"clu" %in% names(res)) res$best[[which]]$clu else res$clu
}

# As blockmodeling's clu(): it reads the results of either package.
clu <- function(res, which = 1, ...) karveltClu(res, which, ...)

# What ran and what ended it; a result saved by an earlier version has no rules.
.header <- function(x) {
  if (isTRUE(x$certified)) {
    cat("KARVELT optRandom: ", x$k, " clusters, exact search of every clustering\n", sep = "")
  } else {
    ended <- if (is.null(x$endedBy)) if (x$stopped) "stop" else "repetitions" else x$endedBy
    cat("KARVELT optRandom: ", x$k, " clusters, ", x$repetitions, " of ", x$planned,
        " repetitions (ended by ", ended, "), seed ", format(x$seed, scientific = FALSE), "\n",
        sep = "")
  }
  if (isTRUE(x$certified)) {
    cat("The best is the optimum (certified): ", format(x$optimaCount), " optimal clustering",
        if (x$optimaCount != 1) "s", "\n", sep = "")
  }
  for (text in x$warnings) cat("Warning: ", text, "\n", sep = "")
}

print.karvelt <- function(x, ...) {
  .header(x)
  cat("Error of the best clustering: ", format(x$err), "; ", length(x$best),
      " distinct best clustering", if (length(x$best) != 1) "s", "\n", sep = "")
  cat("Best clustering:\n")
  print(karveltClu(x))
  cat("Image matrix:\n")
  print(noquote(x$IM))
  cat("Error matrix:\n")
  print(x$EM)
  invisible(x)
}

summary.karvelt <- function(object, ...) {
  structure(list(err = object$err, k = object$k, repetitions = object$repetitions,
                 planned = object$planned, seed = object$seed, stopped = object$stopped,
                 endedBy = object$endedBy, warnings = object$warnings,
                 certified = object$certified, optimaCount = object$optimaCount,
                 bestTen = object$bestTen, distinct = object$distinct,
                 equivalentOptima = object$equivalentOptima, IM = object$IM, EM = object$EM),
            class = "summary.karvelt")
}

print.summary.karvelt <- function(x, ...) {
  .header(x)
  cat("Error of the best clustering: ", format(x$err), ", found in ", x$equivalentOptima,
      " repetition", if (x$equivalentOptima != 1) "s", "\n", sep = "")
  shown <- function(d) {
    d$clustering <- vapply(d$clustering, paste, "", collapse = " ")
    print(d, row.names = FALSE, right = FALSE)
  }
  cat("\nThe best ten:\n")
  shown(x$bestTen)
  cat("\nThe distinct clusterings among them:\n")
  shown(x$distinct)
  cat("\nImage matrix:\n")
  print(noquote(x$IM))
  cat("Error matrix:\n")
  print(x$EM)
  invisible(x)
}

# Qt's drawing makes a runtime folder in the temporary folder (and leaves it there) where
# XDG_RUNTIME_DIR is unset; a picture is drawn with one inside R's session folder, which R
# removes.
.withRuntimeFolder <- function(expr) {
  if (nzchar(Sys.getenv("XDG_RUNTIME_DIR"))) return(expr)
  folder <- file.path(tempdir(), "karvelt-runtime")
  dir.create(folder, showWarnings = FALSE, mode = "0700")
  Sys.setenv(XDG_RUNTIME_DIR = folder)
  on.exit(Sys.unsetenv("XDG_RUNTIME_DIR"))
  expr
}

# The clustered matrix with its block borders and misfit cells, or with `file` the program's
# own picture of it (PNG, SVG or PDF).
plot.karvelt <- function(x, file = NULL, main = NULL, ...) {
  if (!is.null(file)) {
    .inCall(sys.call(), .withRuntimeFolder(kv_write_picture(x$result, path.expand(file))))
    return(invisible(file))
  }
  M <- x$M
  n <- nrow(M)
  part <- karveltClu(x)
  if (!is.null(x$cells)) {
    order <- x$cells$order
    start <- x$cells$start
    misfits <- x$cells$misfits
    marked <- x$cells$markedBlocks
  } else {
    # Without the program's picture: the units by cluster, and no misfit cells.
    order <- order(part)
    start <- c(0L, cumsum(tabulate(part, x$k)))
    misfits <- matrix(FALSE, n, n)
    marked <- matrix(FALSE, x$k, x$k)
  }
  shown <- M[order, order, drop = FALSE]
  top <- max(abs(shown), 1)
  if (is.null(main)) main <- paste0(x$k, " clusters, error ", format(x$err))
  old <- par(mar = c(1, 5, 5, 1))
  on.exit(par(old))
  # image() draws rows upwards: turn the matrix so that the first unit is at the top left.
  image(seq_len(n), seq_len(n), t(abs(shown))[, n:1, drop = FALSE], zlim = c(0, top),
        col = gray(seq(1, 0, length.out = 64)), axes = FALSE, xlab = "", ylab = "", main = main,
        ...)
  labels <- rownames(M)[order]
  if (is.null(labels)) labels <- as.character(order)
  if (n <= 60) {
    axis(2, at = n:1, labels = labels, las = 1, tick = FALSE, cex.axis = 0.7)
    axis(3, at = seq_len(n), labels = labels, las = 2, tick = FALSE, cex.axis = 0.7)
  }
  bad <- which(misfits, arr.ind = TRUE)
  if (nrow(bad)) {
    rect(bad[, 2] - 0.5, n - bad[, 1] + 0.5, bad[, 2] + 0.5, n - bad[, 1] + 1.5,
         col = rgb(1, 0, 0, 0.5), border = "red", lwd = 1)
  }
  k <- length(start) - 1
  for (r in seq_len(k)) {
    for (s in seq_len(k)) {
      if (marked[r, s] && start[r + 1] > start[r] && start[s + 1] > start[s]) {
        rect(start[s] + 0.5, n - start[r + 1] + 0.5, start[s + 1] + 0.5, n - start[r] + 0.5,
             border = "red", lwd = 3)
      }
    }
  }
  inner <- start[-c(1, length(start))]
  abline(v = inner + 0.5, h = n - inner + 0.5, lwd = 2)
  box()
  invisible(x)
}

# The best error against k of optRandom's list of several numbers of clusters (its kSummary),
# with `rf` (one RF per k, in the order of k) on a second axis; with `file` the program's own plot
# (PNG, SVG or PDF), as run --k-plot draws it.
plotK <- function(x, file = NULL, rf = NULL, main = NULL, ...) {
  s <- attr(x, "kSummary")
  if (is.null(s) || nrow(s) < 2) {
    stop("plotK needs optRandom's result for two numbers of clusters at least (k = 2:4, say)",
         call. = FALSE)
  }
  if (!is.null(rf) && length(rf) != nrow(s)) {
    stop("rf needs one value per number of clusters (", nrow(s), "), not ", length(rf),
         call. = FALSE)
  }
  if (!is.null(file)) {
    .inCall(sys.call(), .withRuntimeFolder(kv_write_k_plot(
      as.integer(s$k), as.numeric(s$err), if (is.null(rf)) numeric(0) else as.numeric(rf),
      path.expand(file))))
    return(invisible(file))
  }
  shown <- is.finite(s$err)
  if (!is.null(rf)) par(mar = c(5, 4, 4, 4) + 0.1)
  plot(s$k[shown], s$err[shown], type = "b", pch = 1, xaxt = "n", xlab = "number of clusters k",
       ylab = "best error", main = main, ...)
  axis(1, at = s$k)
  if (!is.null(rf)) {
    old <- par(new = TRUE)
    on.exit(par(old))
    ok <- is.finite(rf)
    plot(s$k[ok], rf[ok], type = "b", pch = 0, lty = 2, axes = FALSE, xlab = "", ylab = "",
         xlim = range(s$k[shown]))
    axis(4)
    mtext("relative fit (RF)", side = 4, line = 3)
  }
  invisible(s)
}
