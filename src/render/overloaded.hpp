#pragma once

// Dispatch over the kinds of a node with `Node::visit(Overloaded{...})`: one lambda per
// kind, so that a kind that is not handled fails to build.
namespace lorvane::render {

template <typename... Fns>
struct Overloaded : Fns... {
  using Fns::operator()...;
};
template <typename... Fns>
Overloaded(Fns...) -> Overloaded<Fns...>;

}  // namespace lorvane::render
