# A value as a message shows it: a number in full, anything else deparsed and cut short.
.shown <- function(x) {
  if (is.numeric(x) && length(x) == 1 && !is.na(x)) {
    return(format(x, scientific = FALSE, digits = 15))
  }
  text <- paste(deparse(x, width.cutoff = 60L, nlines = 1L), collapse = "")
  if (nchar(text) > 60) paste0(substr(text, 1, 57), "...") else text
}

.whole <- function(x, what) {
  if (!is.numeric(x) || length(x) != 1 || is.na(x) || x != round(x) || abs(x) > .Machine$integer.max) {
    stop(what, " must be a whole number, not ", .shown(x), ".")
  }
  as.integer(x)
}

# The library's limits: units of a network, clusters of a model and of a clustering.
.limits <- function() kv_limits()

# Weights or priorities by type: a named vector or list, names the types' codes or names.
.byType <- function(x, what) {
  if (is.null(x)) return(NULL)
  if (is.list(x)) x <- unlist(x)
  if (!is.numeric(x) || is.null(names(x)) || any(!nzchar(names(x))) || anyNA(x)) {
    stop(what, " must be a named vector such as c(com = 2): a number for each type named.")
  }
  storage.mode(x) <- "double"
  x
}

.choice <- function(x, what, choices) {
  if (!is.character(x) || length(x) != 1 || !x %in% choices) {
    quoted <- paste0("\"", choices, "\"")
    listed <- paste(paste(head(quoted, -1), collapse = ", "), "or", tail(quoted, 1))
    stop(what, " is ", listed, ", not ", deparse(x), ".")
  }
  x
}

.settingsOf <- function(errorType = "constant", minimalSize = 1, weights = NULL,
                        priorities = NULL, diaDensity = NULL, outDensity = NULL,
                        tieThreshold = 1, approaches = "bin", preSpecM = NULL, homFun = "ss",
                        averages = FALSE) {
  .choice(errorType, "errorType", c("constant", "size"))
  .choice(approaches, "approaches", c("bin", "val", "hom"))
  .choice(homFun, "homFun", c("ss", "ad"))
  # As blockmodeling names them; m of the valued approach is given, never guessed.
  if (approaches == "val") {
    if (is.null(preSpecM)) stop("approaches = \"val\" needs preSpecM, the value a tie must reach.")
    if (!is.numeric(preSpecM) || length(preSpecM) != 1 || is.na(preSpecM) || preSpecM <= 0) {
      stop("preSpecM is a number above 0, not ", deparse(preSpecM), ".")
    }
  } else if (!is.null(preSpecM)) {
    stop("preSpecM is the parameter of approaches = \"val\".")
  }
  density <- function(d, what) {
    if (is.null(d)) return(NULL)
    if (!is.numeric(d) || length(d) != 1 || is.na(d)) {
      stop(what, " must be a number, not ", .shown(d), ".")
    }
    as.double(d)
  }
  list(errorType = errorType, averages = averages,
       minimalSize = .whole(minimalSize, "minimalSize"),
       weights = .byType(weights, "weights"),
       priorities = .byType(priorities, "priorities"),
       diaDensity = density(diaDensity, "diaDensity"),
       outDensity = density(outDensity, "outDensity"),
       tieThreshold = .whole(tieThreshold, "tieThreshold"), approaches = approaches,
       preSpecM = if (is.null(preSpecM)) NULL else as.double(preSpecM), homFun = homFun)
}

# Type codes as blockmodeling writes them: the density type of the valued approaches is "avg".
.peerCodes <- function(IM, approaches) {
  if (approaches != "bin") IM[!is.na(IM) & IM == "den"] <- "avg"
  IM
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
  if (!is.numeric(clu) || anyNA(clu) || any(clu != round(clu)) ||
      any(clu < -.Machine$integer.max)) {
    stop("clu is a vector of whole cluster numbers 1..k, one for each unit.")
  }
  # Before a model of that many clusters is made for it.
  most <- .limits()$clusters
  if (length(clu) && max(clu) > most) {
    stop("A clustering has from 1 to ", most, " clusters, not ", .shown(max(clu)), ".")
  }
  as.integer(clu)
}

critFun <- function(M, clu, blocks, errorType = "constant", minimalSize = 1, weights = NULL,
                    priorities = NULL, diaDensity = NULL, outDensity = NULL, tieThreshold = 1,
                    model = NULL, approaches = "bin", preSpecM = NULL, homFun = "ss") {
  .inCall(sys.call(), {
    network <- .networkOf(M)
    clu <- .clusteringOf(clu)
    if (missing(blocks)) blocks <- NULL
    k <- if (length(clu)) max(clu) else 0L
    blockModel <- .modelOf(blocks, max(k, 1L), model)
    settings <- .settingsOf(errorType, minimalSize, weights, priorities, diaDensity, outDensity,
                            tieThreshold, approaches, preSpecM, homFun, averages = TRUE)
    # A pre-specified model fixes the number of clusters; otherwise the clustering does.
    clusters <- if (is.null(model) && !is.null(dim(blocks))) blockModel$k else 0L
    e <- kv_evaluate(network, blockModel, settings, clu, clusters)
    e$IM <- .peerCodes(e$IM, approaches)
    e
  })
}
