.settingNames <- c("errorType", "minimalSize", "weights", "priorities", "diaDensity",
                   "outDensity", "tieThreshold", "approaches", "preSpecM", "homFun")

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

# The stopping rules, the start rule and the exact search as the library takes them (NULL: the
# rule is off), which checks their ranges.
.rulesOf <- function(untilFound, timeLimit, starts, exact, exactLimit) {
  number <- function(x, what) {
    if (!is.numeric(x) || length(x) != 1 || is.na(x)) {
      stop(what, " must be a number, not ", .shown(x), ".")
    }
    as.double(x)
  }
  if (!is.character(starts) || length(starts) != 1 || is.na(starts)) {
    stop("starts must be the start rule \"mix\", \"profiles\" or \"uniform\" (each also with ",
         "\"+indirect\") or \"indirect\"; starting clusterings go in start.")
  }
  if (!is.logical(exact) || length(exact) != 1 || is.na(exact)) {
    stop("exact must be TRUE or FALSE, not ", .shown(exact), ".")
  }
  list(untilFound = if (is.null(untilFound)) 0L else .whole(untilFound, "untilFound"),
       timeLimit = if (is.null(timeLimit)) 0 else number(timeLimit, "timeLimit"),
       startRule = starts, exact = exact, exactLimit = number(exactLimit, "exactLimit"))
}

# One number of clusters or several (one series each), each from 1 to the library's limit and
# each once.
.clusterCounts <- function(k) {
  most <- .limits()$clusters
  if (!is.numeric(k) || !length(k) || anyNA(k) || any(k != round(k)) || any(k < 1 | k > most) ||
      anyDuplicated(k)) {
    stop("k must be a number of clusters from 1 to ", most, ", or several, each once (such as ",
         "2:4), not ", .shown(k), ".")
  }
  as.integer(k)
}

# Several series are checked against the network and the model before the first runs, as run
# checks its --clusters. `modelClusters` is NULL where the model is made for each k.
.checkSeries <- function(ks, units, modelClusters, random) {
  for (k in ks) {
    if (!is.null(modelClusters) && k > modelClusters) {
      stop("k = ", k, ": the model has ", modelClusters, " clusters.")
    }
    if (random && k > units) stop("k = ", k, ": the network has ", units, " units.")
  }
}

optRandom <- function(M, k, blocks, rep = 50, seed = NULL, nCores = 1, start = NULL,
                      model = NULL, untilFound = NULL, timeLimit = NULL, starts = "mix",
                      exact = FALSE, exactLimit = 3e8, ...) {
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
    firsts <- .startsOf(start)
    if (missing(k)) {
      if (is.null(firsts)) stop("Give the number of clusters k (or starting clusterings).")
      # A start without a cluster 1 or above is the library's to refuse.
      k <- max(1L, firsts)
    }
    ks <- .clusterCounts(k)
    if (length(ks) > 1 && !is.null(firsts)) {
      stop("The starting clusterings are of one search: give one k with start, or none.")
    }
    if (missing(blocks)) blocks <- NULL
    # A model from a file or a pre-specified one is the same for every k.
    models <- lapply(ks, function(k) .modelOf(blocks, k, model))
    if (length(ks) > 1) {
      first <- models[[1]]
      modelClusters <- if (!is.null(first$file)) kv_read_model(first$file)$k
                       else if (!is.null(model) || !is.null(dim(blocks))) first$k
      .checkSeries(ks, nrow(network$values), modelClusters, is.null(firsts))
    }
    settings <- do.call(.settingsOf, more)
    rep <- .whole(rep, "rep")
    nCores <- .whole(nCores, "nCores")
    rules <- .rulesOf(untilFound, timeLimit, starts, exact, exactLimit)
    seed <- .seedOf(seed)
  })
  results <- list()
  for (i in seq_along(ks)) {
    .inCall(call, {
      x <- kv_optimize(network, models[[i]], settings, ks[i], rep, seed, nCores, firsts, rules)
      x$IM <- .peerCodes(x$IM, settings$approaches)
    })
    # An exact search files its optima as its repetitions.
    planned <- if (exact) x$repetitions else if (is.null(firsts)) rep else nrow(firsts)
    results[[i]] <- .result(x, network, call, planned)
    # What RF() needs to run the same search again on randomised networks.
    if (is.null(firsts)) {
      attr(results[[i]], "search") <- list(network = network, model = models[[i]],
                                           settings = settings, k = ks[i], rep = rep,
                                           nCores = nCores, rules = rules)
    }
    # As run's series: all from the one seed, given or drawn for the first.
    if (is.null(seed)) seed <- .seedOf(results[[i]]$seed)
    if (x$interrupted) break
  }
  if (length(ks) == 1) return(results[[1]])
  names(results) <- ks[seq_along(results)]
  attr(results, "kSummary") <- .kSummary(results)
  results
}

# As run's k_summary: per k in increasing order its best error, how often it was found and the
# adjusted Rand index of its best to the best of the next larger k.
.kSummary <- function(results) {
  k <- as.integer(names(results))
  ordered <- results[order(k)]
  k <- sort(k)
  ari <- rep(NA_real_, length(k))
  for (i in seq_along(k)) {
    nxt <- which(k > k[i])
    if (length(nxt)) ari[i] <- crand(ordered[[i]]$best[[1]]$clu, ordered[[nxt[1]]]$best[[1]]$clu)
  }
  data.frame(k = k, err = vapply(ordered, `[[`, 1, "err"),
             found = vapply(ordered, function(r) as.numeric(r$equivalentOptima), 1),
             ariToNext = ari, row.names = NULL)
}

.result <- function(x, network, call, planned) {
  seed <- as.numeric(x$seed)
  if (seed > 2^53) seed <- x$seed
  ten <- data.frame(error = x$bestTen$error, repetition = as.integer(x$bestTen$repetition))
  ten$clustering <- I(x$bestTen$clustering)
  distinct <- data.frame(error = x$distinct$error, found = x$distinct$found,
                         inBestTen = as.integer(x$distinct$inBestTen))
  distinct$clustering <- I(x$distinct$clustering)
  # An exact search lists every optimum (the first 1000); a random series those it found.
  optima <- if (x$certified) x$optima else x$distinct$clustering[x$distinct$error == x$err]
  if (!length(optima)) optima <- list(x$clu)
  # The first is the best clustering as evaluated, with its block matrices; the distinct ones
  # are numbered by first appearance.
  # An exact search's optima are as different as they are given (a pre-specified model's
  # clusters keep their numbers).
  canonical <- function(p) if (x$certified) p else match(p, unique(p))
  same <- vapply(optima, function(p) identical(canonical(p), canonical(x$clu)), NA)
  best <- c(list(list(clu = x$clu, err = x$err, IM = x$IM, EM = x$EM)),
            lapply(optima[!same], function(p) list(clu = p, err = x$err)))
  M <- network$values
  dimnames(M) <- list(network$names, network$names)
  res <- structure(list(err = x$err, best = best, IM = x$IM, EM = x$EM, bestTen = ten,
                        distinct = distinct, equivalentOptima = x$equivalentOptima, seed = seed,
                        k = x$clusters, repetitions = x$repetitions, planned = planned,
                        stopped = x$stopped, endedBy = x$endedBy, warnings = x$warnings,
                        certified = x$certified, optimaCount = x$optimaCount, M = M, call = call,
                        json = x$json, cells = x$cells, result = x$result),
                   class = "karvelt")
  for (text in x$warnings) warning(simpleWarning(text, call))
  if (x$interrupted) {
    warning(sprintf("optRandom was interrupted: the result holds the %d of %d repetitions that ran.",
                    x$repetitions, planned), call. = FALSE)
  }
  res
}

RF <- function(res, m = 10, loops = NULL) {
  call <- sys.call()
  .inCall(call, {
    if (!inherits(res, "karvelt")) stop("res must be a result of optRandom, not ", .shown(res), ".")
    search <- attr(res, "search")
    if (is.null(search)) {
      stop("res is a search from starting clusterings: the relative fit repeats a random search.")
    }
    m <- .whole(m, "m")
    if (m < 1) stop("m, the number of randomised networks, must be at least 1, not ", m, ".")
    if (!is.null(loops) && !identical(loops, FALSE)) {
      stop("loops = FALSE (or NULL) keeps the diagonal apart, as for a one-mode network; ",
           "the diagonal is never randomised with the other cells.")
    }
    x <- kv_relative_fit(search$network, search$model, search$settings, search$k, search$rep,
                         .seedOf(res$seed), search$nCores, search$rules, m, res$err)
  })
  list(RF = x$rf, err = res$err, rand.err = x$randomErrors)
}
