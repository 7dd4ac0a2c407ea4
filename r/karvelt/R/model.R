readModel <- function(path) {
  .inCall(sys.call(), {
    path <- path.expand(path)
    x <- kv_read_model(path)
    k <- x$k
    codes <- kv_type_codes()
    blocks <- matrix(list(), k, k)
    for (r in seq_len(k)) {
      for (s in seq_len(k)) {
        set <- x$allowed[(r - 1) * k + s]
        blocks[[r, s]] <- codes[bitwAnd(set, 2L^(seq_along(codes) - 1L)) != 0]
      }
    }
    structure(list(k = k, blocks = blocks,
                   penalties = matrix(x$penalties, k, k, byrow = TRUE),
                   constraints = as.data.frame(x$constraints), warnings = x$warnings,
                   file = x$file, digest = x$digest),
              class = "karveltModel")
  })
}

print.karveltModel <- function(x, ...) {
  cat("KARVELT model of", x$k, "clusters")
  if (nzchar(x$file)) cat(" from", x$file)
  cat("\nAllowed block types:\n")
  shown <- matrix(vapply(x$blocks, paste, "", collapse = ","), x$k, x$k)
  print(noquote(shown))
  if (any(x$penalties != 1)) {
    cat("Penalties:\n")
    print(x$penalties)
  }
  if (nrow(x$constraints)) {
    cat("Constraints:\n")
    print(x$constraints, row.names = FALSE)
  }
  for (w in x$warnings) cat("Warning:", w, "\n")
  invisible(x)
}

# The allowed types of one block as the bits of a set.
.typeSet <- function(codes) {
  codes <- codes[!is.na(codes) & nzchar(codes)]
  if (!length(codes)) stop("A block allows no type: give at least one.")
  sum(2L^unique(kv_type_numbers(as.character(codes))))
}

# The model for the glue: list(file) for a model file, list(k, allowed, ...) otherwise. `blocks`
# is a vector of types for every block of k clusters, a k x k list (a pre-specified model) or
# blockmodeling's array of types by block; `model` a file's name or what readModel returned.
.modelOf <- function(blocks, k, model) {
  if (!is.null(model)) {
    if (!is.null(blocks)) stop("Give blocks or model, not both.")
    if (inherits(model, "karveltModel")) blocks <- model$blocks
    else if (is.character(model) && length(model) == 1) return(list(file = path.expand(model)))
    else stop("model is the name of a model file or what readModel returned.")
    blockModel <- .modelOf(blocks, model$k, NULL)
    blockModel$penalties <- as.integer(t(model$penalties))
    blockModel$constraints <- as.list(model$constraints)
    return(blockModel)
  }
  if (is.null(blocks)) stop("Give the allowed block types (blocks) or a model.")
  # The number of clusters is checked before k x k blocks are made or looked at.
  clusters <- function(k) {
    most <- .limits()$clusters
    if (k < 1 || k > most) stop("A model has from 1 to ", most, " clusters, not ", .shown(k), ".")
    k
  }
  if (is.list(blocks) && length(dim(blocks)) == 2) {
    if (nrow(blocks) != ncol(blocks)) {
      stop("A pre-specified model is a k x k list, not ", nrow(blocks), " x ", ncol(blocks), ".")
    }
    m <- clusters(nrow(blocks))
    sets <- vapply(seq_len(m * m), function(b) {
      .typeSet(unlist(blocks[[(b - 1) %/% m + 1, (b - 1) %% m + 1]]))
    }, 0)
    return(list(k = m, allowed = as.integer(sets), penalties = NULL, constraints = NULL))
  }
  if (is.character(blocks) && length(dim(blocks)) == 3) {
    if (dim(blocks)[2] != dim(blocks)[3]) stop("The array of block types is not k x k.")
    m <- clusters(dim(blocks)[2])
    sets <- vapply(seq_len(m * m), function(b) {
      .typeSet(blocks[, (b - 1) %/% m + 1, (b - 1) %% m + 1])
    }, 0)
    return(list(k = m, allowed = as.integer(sets), penalties = NULL, constraints = NULL))
  }
  if (!is.character(blocks) || !is.null(dim(blocks))) {
    stop("blocks is a vector of block types (such as c(\"nul\", \"com\")) or a k x k list of them.")
  }
  set <- .typeSet(blocks)
  k <- clusters(k)
  list(k = k, allowed = rep(as.integer(set), k * k), penalties = NULL, constraints = NULL)
}
