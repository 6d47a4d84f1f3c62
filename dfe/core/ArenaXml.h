#pragma once
// Memory of the node wrappers of one XML document and of their lists. A
// 990-item invoice has some sixty thousand elements: taking each wrapper
// from the general heap and giving it back one by one, among the library's
// own small nodes, costs more than building the document (the heap merges
// its free pieces over and over while a tree is freed). Here they come from
// large blocks of the document and go back to lists of free places that the
// next build of the same document takes again. A wrapper may outlive its
// document (a detached node dropped later): the blocks stay until the last
// wrapper and the document have both let go.

#include <cstddef>

namespace kv::xml {

class ArenaNos
{
public:
    // Owned by the caller until Soltar.
    static ArenaNos *Criar();

    ArenaNos(const ArenaNos &) = delete;
    ArenaNos &operator=(const ArenaNos &) = delete;

    // A place of at least that many bytes, aligned as the heap aligns.
    void *Alocar(std::size_t tamanho);
    // Gives back a place of Alocar, whichever arena it came from.
    static void Liberar(void *objeto) noexcept;
    // The owner lets go; the arena goes when nothing of it is in use.
    void Soltar() noexcept;

private:
    ArenaNos() = default;
    ~ArenaNos();

    static constexpr std::size_t Cabecalho = 16;
    // Places of 16 to 256 bytes in steps of 16, then of 512 bytes to 32 KB
    // by powers of two; larger ones come from the heap.
    static constexpr std::size_t MaiorPequeno = 256;
    static constexpr std::size_t MaiorLugar = 32 * 1024;
    static constexpr std::size_t Classes = MaiorPequeno / 16 + 8;
    static std::size_t classeDe(std::size_t bytes);
    static std::size_t bytesDaClasse(std::size_t classe);

    struct Livre
    {
        Livre *proximo;
    };
    struct Bloco;

    Livre *m_livres[Classes] = {};
    Bloco *m_blocos = nullptr;
    char *m_p = nullptr;
    char *m_fim = nullptr;
    std::size_t m_emUso = 0;
    bool m_dono = true;
};

// Lists of wrappers keep their items in the same arena.
template <typename T>
struct AlocadorArena
{
    using value_type = T;
    explicit AlocadorArena(ArenaNos *a) : arena(a) {}
    template <typename U>
    AlocadorArena(const AlocadorArena<U> &outro) : arena(outro.arena)
    {
    }
    T *allocate(std::size_t n) { return static_cast<T *>(arena->Alocar(n * sizeof(T))); }
    void deallocate(T *p, std::size_t) noexcept { ArenaNos::Liberar(p); }
    friend bool operator==(const AlocadorArena &a, const AlocadorArena &b) { return a.arena == b.arena; }

    ArenaNos *arena;
};

} // namespace kv::xml
