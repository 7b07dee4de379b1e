#include "testkit/references.h"

#include <algorithm>
#include <cmath>

namespace testkit {

namespace {

// The stored entries of a CSC matrix listed by row: for row r, entries
// [start[r], start[r+1]) of `column` and `position` (the index into the
// matrix's values), in increasing column order and, within a column, in
// storage order.
struct RowLists {
  std::vector<std::uint64_t> start, column, position;
};

RowLists rows_of(std::int64_t rows, std::int64_t cols, const SparseView& a) {
  const auto m = static_cast<std::size_t>(rows);
  RowLists lists;
  lists.start.assign(m + 1, 0);
  const std::uint64_t count = a.col_pointers[cols];
  for (std::uint64_t p = 0; p < count; ++p) ++lists.start[a.row_indices[p] + 1];
  for (std::size_t r = 0; r < m; ++r) lists.start[r + 1] += lists.start[r];
  lists.column.resize(count);
  lists.position.resize(count);
  std::vector<std::uint64_t> next(lists.start.begin(), lists.start.end() - 1);
  for (std::int64_t j = 0; j < cols; ++j) {
    for (std::uint64_t p = a.col_pointers[j]; p < a.col_pointers[j + 1]; ++p) {
      const std::uint64_t slot = next[a.row_indices[p]]++;
      lists.column[slot] = static_cast<std::uint64_t>(j);
      lists.position[slot] = p;
    }
  }
  return lists;
}

}  // namespace

void plain_lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y) {
  const RowLists rows = rows_of(n, n, W);
  for (std::int64_t r = 0; r < n; ++r) {
    const auto row = static_cast<std::uint64_t>(r);
    double sum = 0.0;
    std::uint64_t q = rows.start[r];
    for (; q < rows.start[r + 1] && rows.column[q] < row; ++q) sum = sum + x[rows.column[q]] * W.values[rows.position[q]];
    for (std::uint64_t p = W.col_pointers[r]; p < W.col_pointers[r + 1]; ++p) {
      sum = sum + x[W.row_indices[p]] * W.values[p];
    }
    for (; q < rows.start[r + 1]; ++q) {
      if (rows.column[q] != row) sum = sum + x[rows.column[q]] * W.values[rows.position[q]];
    }
    y[r] = sum;
  }
}

void plain_solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z) {
  const auto order = static_cast<std::size_t>(k);
  std::vector<double> row(order);  // row i of R', column i of R
  std::vector<char> stored(order);
  for (std::size_t i = 0; i < order; ++i) {
    std::fill(row.begin(), row.end(), 0.0);
    std::fill(stored.begin(), stored.end(), 0);
    for (std::uint64_t p = R.col_pointers[i]; p < R.col_pointers[i + 1]; ++p) {
      row[R.row_indices[p]] = R.values[p];
      stored[R.row_indices[p]] = 1;
    }
    double sum = 0.0;
    for (std::size_t j = 0; j < i; ++j) {
      if (stored[j]) sum = sum + z[j] * row[j];
    }
    z[i] = (b[i] - sum) / row[i];
  }
}

void plain_solve_upper(std::int64_t k, const SparseView& R, const double* z, double* w) {
  const RowLists rows = rows_of(k, k, R);
  for (std::int64_t i = k - 1; i >= 0; --i) {
    double t = z[i];
    std::uint64_t q = rows.start[i + 1];
    for (; q > rows.start[i] && rows.column[q - 1] > static_cast<std::uint64_t>(i); --q) {
      t = t - w[rows.column[q - 1]] * R.values[rows.position[q - 1]];
    }
    w[i] = t / R.values[rows.position[q - 1]];  // R(i,i): the entry left of those
  }
}

std::vector<double> plain_constraint_projection(const SparseView& B, const SparseView& R, const double* v) {
  const std::size_t k = static_cast<std::size_t>(B.cols);
  const RowLists rows = rows_of(B.rows, B.cols, B);
  std::vector<double> c(k, 0.0), s(k), t(k), out(v, v + B.rows);
  for (std::int64_t r = 0; r < B.rows; ++r) {
    for (std::uint64_t q = rows.start[r]; q < rows.start[r + 1]; ++q) {
      c[rows.column[q]] = c[rows.column[q]] + v[r] * B.values[rows.position[q]];
    }
  }
  plain_solve_upper_transposed(R.rows, R, c.data(), s.data());
  plain_solve_upper(R.rows, R, s.data(), t.data());
  for (std::int64_t r = 0; r < B.rows; ++r) {
    for (std::uint64_t q = rows.start[r]; q < rows.start[r + 1]; ++q) {
      out[r] = out[r] - t[rows.column[q]] * B.values[rows.position[q]];
    }
  }
  return out;
}

Csc cholesky_factor_of_gram(const Csc& b) {
  const std::size_t m = b.m, k = b.n;
  const std::vector<double> bd = dense_real(b);
  std::vector<long double> g(k * k, 0.0L), r(k * k, 0.0L);  // B'B and R, column-major
  for (std::size_t j = 0; j < k; ++j)
    for (std::size_t i = 0; i <= j; ++i)
      for (std::size_t l = 0; l < m; ++l) g[j * k + i] += static_cast<long double>(bd[i * m + l]) * bd[j * m + l];
  Csc factor = start_csc(k, k);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t i = 0; i <= j; ++i) {
      long double s = g[j * k + i];
      for (std::size_t l = 0; l < i; ++l) s -= r[i * k + l] * r[j * k + l];
      r[j * k + i] = i == j ? std::sqrt(s) : s / r[i * k + i];
      const double v = static_cast<double>(r[j * k + i]);
      if (v != 0.0 || i == j) push_entry(factor, i, v);
    }
    end_column(factor);
  }
  return factor;
}

}  // namespace testkit
