# Errors of the library and of the checks here, raised as errors of the user's own call.
.inCall <- function(call, expr) {
  tryCatch(expr, error = function(e) stop(simpleError(conditionMessage(e), call)))
}

readNetwork <- function(path) {
  .inCall(sys.call(), {
    x <- kv_read_network(path.expand(path))
    m <- x$values
    dimnames(m) <- list(x$names, x$names)
    attr(m, "file") <- x$file
    m
  })
}

# The number of units is checked before an n x n matrix of them is made or copied.
.checkUnits <- function(n) {
  most <- .limits()$units
  if (n > most) stop("The network has ", .shown(n), " units; at most ", most, " are possible.")
}

# The network as list(values, names, file) for the glue: a numeric matrix, a blockmodeling
# array of one relation, a data frame, or a network or igraph object.
.networkOf <- function(M) {
  if (inherits(M, "network")) {
    if (!requireNamespace("network", quietly = TRUE)) {
      stop("A network object needs the package network.")
    }
    .checkUnits(network::network.size(M))
    m <- network::as.matrix.network.adjacency(M)
    names <- network::network.vertex.names(M)
    return(list(values = .numeric(m), names = as.character(names), file = NULL))
  }
  if (inherits(M, "igraph")) {
    if (!requireNamespace("igraph", quietly = TRUE)) {
      stop("An igraph object needs the package igraph.")
    }
    .checkUnits(igraph::vcount(M))
    weight <- if ("weight" %in% igraph::edge_attr_names(M)) "weight" else NULL
    m <- as.matrix(igraph::as_adjacency_matrix(M, attr = weight, sparse = FALSE))
    names <- igraph::vertex_attr(M, "name")
    return(list(values = .numeric(m), names = if (is.null(names)) NULL else as.character(names),
                file = NULL))
  }
  if ((is.data.frame(M) || is.array(M)) && length(dim(M)) >= 2 && nrow(M) == ncol(M)) {
    .checkUnits(nrow(M))
  }
  if (is.data.frame(M)) M <- as.matrix(M)
  if (is.array(M) && length(dim(M)) == 3 && dim(M)[3] == 1) {
    M <- matrix(M, dim(M)[1], dim(M)[2], dimnames = dimnames(M)[1:2])
  }
  if (!is.matrix(M)) {
    stop("M is a numeric n x n matrix, a network or an igraph object, not ",
         paste(class(M), collapse = " "), ".")
  }
  names <- rownames(M)
  if (is.null(names)) names <- colnames(M)
  list(values = .numeric(M), names = names, file = attr(M, "file"))
}

.numeric <- function(m) {
  if (!(is.numeric(m) || is.logical(m))) stop("The matrix M must hold numbers.")
  if (anyNA(m)) stop("The matrix M holds missing values (NA).")
  storage.mode(m) <- "double"
  m
}
