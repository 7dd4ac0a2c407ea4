\name{sedist}
\alias{sedist}
\title{Distances of structural equivalence}
\description{
How far each pair of units is from being structurally equivalent (having the same ties to the
same units): the corrected Euclidean distance of Burt and Minor between the units' rows joined
to their columns. The arguments are those of blockmodeling's \code{sedist} for its default
distance, and so is the value.
}
\usage{
sedist(M, method = "default", handle.interaction = "switch")
}
\arguments{
  \item{M}{a one-mode network: a square numeric matrix of finite values (ties or their values),
    at least two units.}
  \item{method}{\code{"default"} or \code{"euclidean"}, the same distance; no other is computed.}
  \item{handle.interaction}{how the ties of a pair to each other and their loops count:
    \code{"switch"} (the default, also called \code{"switch2"}): the tie of i to j is compared
    with that of j to i, and loop with loop; \code{"switch1"}: the same, the pair's ties counted
    once (over 2n - 2 columns); \code{"ignore"}: the loops left out and the sum scaled up to 2n
    columns (\code{NA} for two units); \code{"none"}: the plain Euclidean distance.}
}
\value{
A \code{"dist"} object of the distances, labelled by the row names of \code{M}; 0 for
structurally equivalent units. Ward's clustering of it (\code{hclust(d, method = "ward.D")})
gives the clusters of a structural blockmodel to start from.
}
\seealso{\code{\link{REGE}}, \code{\link{optRandom}}}
\examples{
M <- matrix(c(0, 1, 1, 0,
              1, 0, 0, 1,
              1, 0, 0, 1,
              0, 1, 1, 0), 4, byrow = TRUE)
d <- sedist(M)
d  # units 1 and 4, and 2 and 3, are structurally equivalent
cutree(hclust(d, method = "ward.D"), k = 2)
}
