.settingNames <- c("errorType", "minimalSize", "weights", "priorities", "diaDensity",
                   "outDensity", "tieThreshold")

.seedOf <- function(seed) {
  if (is.null(seed)) return(NULL)
  if (is.character(seed) && length(seed) == 1 && grepl("^[0-9]+$", seed)) return(seed)
  if (!is.numeric(seed) || length(seed) != 1 || is.na(seed) || seed < 0 || seed != round(seed) ||
      seed > 2^53) {
    stop("seed is a whole number from 0 to 2^53, or its digits as text up to 18446744073709551615.")
  }
  format(seed, scientific = FALSE)
}

.startsOf <- function(start) {
  if (is.null(start)) return(NULL)
  if (is.matrix(start)) rows <- lapply(seq_len(nrow(start)), function(i) start[i, ])
  else if (is.list(start) && !is.null(start$best)) rows <- list(.clusteringOf(start))
  else if (is.list(start)) rows <- start
  else rows <- list(start)
  rows <- lapply(rows, .clusteringOf)
  if (length(unique(lengths(rows))) != 1) stop("The starting clusterings differ in length.")
  do.call(rbind, rows)
}

optRandom <- function(M, k, blocks, rep = 50, seed = NULL, nCores = 1, start = NULL,
                      model = NULL, ...) {
  call <- sys.call()
  .inCall(call, {
    more <- list(...)
    unknown <- setdiff(names(more), .settingNames)
    if (length(more) && (is.null(names(more)) || any(!nzchar(names(more))))) {
      stop("The settings after model are given by name: ", paste(.settingNames, collapse = ", "), ".")
    }
    if (length(unknown)) {
      stop("optRandom has no setting ", paste0("\"", unknown, "\"", collapse = ", "),
           "; its settings are ", paste(.settingNames, collapse = ", "), ".")
    }
    network <- .networkOf(M)
    starts <- .startsOf(start)
    if (missing(k)) {
      if (is.null(starts)) stop("Give the number of clusters k (or starting clusterings).")
      k <- max(starts)
    }
    k <- .whole(k, "k")
    if (missing(blocks)) blocks <- NULL
    blockModel <- .modelOf(blocks, k, model)
    settings <- do.call(.settingsOf, more)
    rep <- .whole(rep, "rep")
    nCores <- .whole(nCores, "nCores")
    x <- kv_optimize(network, blockModel, settings, k, rep, .seedOf(seed), nCores, starts)
  })
  .result(x, network, call, if (is.null(starts)) rep else nrow(starts))
}

.result <- function(x, network, call, planned) {
  seed <- as.numeric(x$seed)
  if (seed > 2^53) seed <- x$seed
  ten <- data.frame(error = x$bestTen$error, repetition = as.integer(x$bestTen$repetition))
  ten$clustering <- I(x$bestTen$clustering)
  distinct <- data.frame(error = x$distinct$error, found = x$distinct$found,
                         inBestTen = as.integer(x$distinct$inBestTen))
  distinct$clustering <- I(x$distinct$clustering)
  optima <- x$distinct$clustering[x$distinct$error == x$err]
  if (!length(optima)) optima <- list(x$clu)
  # The first is the best clustering as evaluated, with its block matrices; the distinct ones
  # are numbered by first appearance.
  canonical <- function(p) match(p, unique(p))
  same <- vapply(optima, function(p) identical(canonical(p), canonical(x$clu)), NA)
  best <- c(list(list(clu = x$clu, err = x$err, IM = x$IM, EM = x$EM)),
            lapply(optima[!same], function(p) list(clu = p, err = x$err)))
  M <- network$values
  dimnames(M) <- list(network$names, network$names)
  res <- structure(list(err = x$err, best = best, IM = x$IM, EM = x$EM, bestTen = ten,
                        distinct = distinct, equivalentOptima = x$equivalentOptima, seed = seed,
                        k = x$clusters, repetitions = x$repetitions, planned = planned,
                        stopped = x$stopped, M = M, call = call, json = x$json, cells = x$cells,
                        result = x$result),
                   class = "karvelt")
  if (x$interrupted) {
    warning(sprintf("optRandom was interrupted: the result holds the %d of %d repetitions that ran.",
                    x$repetitions, planned), call. = FALSE)
  }
  res
}
