.whole <- function(x, what) {
  if (!is.numeric(x) || length(x) != 1 || is.na(x) || x != round(x) || abs(x) > .Machine$integer.max) {
    stop(what, " is a whole number.")
  }
  as.integer(x)
}

# Weights or priorities by type: a named vector or list, names the types' codes or names.
.byType <- function(x, what) {
  if (is.null(x)) return(NULL)
  if (is.list(x)) x <- unlist(x)
  if (!is.numeric(x) || is.null(names(x)) || any(!nzchar(names(x))) || anyNA(x)) {
    stop(what, " is a named vector such as c(com = 2): a number for each type named.")
  }
  storage.mode(x) <- "double"
  x
}

.settingsOf <- function(errorType = "constant", minimalSize = 1, weights = NULL,
                        priorities = NULL, diaDensity = NULL, outDensity = NULL,
                        tieThreshold = 1, averages = FALSE) {
  if (!is.character(errorType) || length(errorType) != 1 || !errorType %in% c("constant", "size")) {
    stop("errorType is \"constant\" or \"size\", not ", deparse(errorType), ".")
  }
  density <- function(d, what) {
    if (is.null(d)) return(NULL)
    if (!is.numeric(d) || length(d) != 1 || is.na(d)) stop(what, " is a number.")
    as.double(d)
  }
  list(errorType = errorType, averages = averages,
       minimalSize = .whole(minimalSize, "minimalSize"),
       weights = .byType(weights, "weights"),
       priorities = .byType(priorities, "priorities"),
       diaDensity = density(diaDensity, "diaDensity"),
       outDensity = density(outDensity, "outDensity"),
       tieThreshold = .whole(tieThreshold, "tieThreshold"))
}

# A clustering as whole cluster numbers: a vector, a factor, or what blockmodeling's clu() or a
# result of blockmodeling holds.
.clusteringOf <- function(clu) {
  if (is.list(clu) && !is.null(clu$best)) clu <- clu$best[[1]]$clu
  else if (is.list(clu) && !is.null(clu$clu)) clu <- clu$clu
  if (is.list(clu)) {
    if (length(clu) == 2 && identical(clu[[1]], clu[[2]])) clu <- clu[[1]]
    else if (length(clu) == 1) clu <- clu[[1]]
    else stop("clu is one clustering of a one-mode network: a vector of cluster numbers.")
  }
  if (is.factor(clu)) clu <- as.integer(clu)
  if (!is.numeric(clu) || anyNA(clu) || any(clu != round(clu))) {
    stop("clu is a vector of whole cluster numbers 1..k, one for each unit.")
  }
  as.integer(clu)
}

critFun <- function(M, clu, blocks, errorType = "constant", minimalSize = 1, weights = NULL,
                    priorities = NULL, diaDensity = NULL, outDensity = NULL, tieThreshold = 1,
                    model = NULL) {
  .inCall(sys.call(), {
    network <- .networkOf(M)
    clu <- .clusteringOf(clu)
    if (missing(blocks)) blocks <- NULL
    k <- if (length(clu)) max(clu) else 0L
    blockModel <- .modelOf(blocks, max(k, 1L), model)
    settings <- .settingsOf(errorType, minimalSize, weights, priorities, diaDensity, outDensity,
                            tieThreshold, averages = TRUE)
    # A pre-specified model fixes the number of clusters; otherwise the clustering does.
    clusters <- if (is.null(model) && !is.null(dim(blocks))) blockModel$k else 0L
    kv_evaluate(network, blockModel, settings, clu, clusters)
  })
}
