\name{REGE}
\alias{REGE}
\title{Similarities of regular equivalence (REGE)}
\description{
How alike each pair of units is in the sense of regular equivalence, by White's iterative REGE:
each round scores every pair by how well each tie of either (out and in) is matched by a tie of
the other to a unit like its end, as like as the last round found them, divided by the pair's
ties. The arguments are those of blockmodeling's \code{REGE}, and so is its matrix \code{E}.
}
\usage{
REGE(M, E = 1, iter = 3, until.change = TRUE, use.diag = TRUE)
}
\arguments{
  \item{M}{a one-mode network: a square numeric matrix of finite values, at least two units.}
  \item{E}{the similarities to start from: one number for every pair or an n x n matrix; the
    diagonal is taken as 1.}
  \item{iter}{the most rounds.}
  \item{until.change}{whether to end after a round that changes no similarity.}
  \item{use.diag}{whether the loops count; \code{FALSE} takes them as 0.}
}
\value{
A list: \code{E}, the n x n similarities from 0 to 1 (1 on the diagonal, and for a pair
without ties), named by \code{M}; \code{M}, the network as read; \code{iter} and
\code{use.diag} as given; \code{rounds}, the rounds computed. (blockmodeling's \code{REGE}
also keeps every round's matrix, as \code{Eall}; this one does not.) Ward's clustering of
\code{1 - E} gives the clusters of a regular blockmodel to start from.
}
\seealso{\code{\link{sedist}}, \code{\link{optRandom}}}
\examples{
# A cycle of four clusters of two units each, every unit tied to both of the next cluster.
M <- kronecker(matrix(c(0, 1, 0, 0,
                        0, 0, 1, 0,
                        0, 0, 0, 1,
                        1, 0, 0, 0), 4, byrow = TRUE), matrix(1, 2, 2))
r <- REGE(M)
round(r$E, 3)
cutree(hclust(as.dist(1 - r$E), method = "ward.D"), k = 4)
}
