#pragma once
// The owning list of the fiscal-document models: one per repeatable group,
// its items created by New with their own groups and lists, kept in the
// order of appending and freed with the list.

#include "platform/db/Exceptions.h"

#include <QString>

#include <memory>
#include <vector>

namespace kv {

// An owning, ordered list: items are appended by New and freed with the
// list (or by Clear and Delete).
template <typename T>
class ListaPropria
{
public:
    ListaPropria() = default;
    ListaPropria(const ListaPropria &) = delete;
    ListaPropria &operator=(const ListaPropria &) = delete;

    int Count() const { return static_cast<int>(m_itens.size()); }
    bool IsEmpty() const { return m_itens.empty(); }

    // A new item, with its own groups and lists, appended at the end.
    T *New()
    {
        m_itens.push_back(std::make_unique<T>());
        return m_itens.back().get();
    }
    // Raises EListError outside 0 .. Count() - 1.
    T *GetItem(int Index) const
    {
        verificarIndice(Index);
        return m_itens[static_cast<std::size_t>(Index)].get();
    }
    T *operator[](int Index) const { return GetItem(Index); }
    void Clear() { m_itens.clear(); }
    void Delete(int Index)
    {
        verificarIndice(Index);
        m_itens.erase(m_itens.begin() + Index);
    }

    class const_iterator
    {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Base it) : m_it(it) {}
        T &operator*() const { return **m_it; }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator!=(const const_iterator &o) const { return m_it != o.m_it; }

    private:
        Base m_it;
    };
    const_iterator begin() const { return const_iterator(m_itens.begin()); }
    const_iterator end() const { return const_iterator(m_itens.end()); }

private:
    void verificarIndice(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    }

    std::vector<std::unique_ptr<T>> m_itens;
};

// The lists that the filling code extends with Add, which is New by another
// name.
template <typename T>
class ListaPropriaComAdd : public ListaPropria<T>
{
public:
    T *Add() { return this->New(); }
};

} // namespace kv
