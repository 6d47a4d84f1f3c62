#include "dfe/core/ArenaXml.h"

#include <bit>
#include <new>

namespace kv::xml {

// Each place starts with the arena it belongs to (none for a place taken
// from the heap) and its size class; what the caller asked for follows.
struct CabecalhoLugar
{
    ArenaNos *arena;
    std::size_t classe;
};
static_assert(sizeof(CabecalhoLugar) <= 16);

struct ArenaNos::Bloco
{
    Bloco *anterior;
    alignas(16) char dados[64 * 1024 - 16];
};

namespace {

// Blocks of arenas that are gone wait here for the next document of the
// thread: a large allocation makes the heap first merge every small piece
// freed before it, and a freed tree leaves tens of thousands of them.
class BlocosLivres;
// Null once the thread's list is gone (an arena freed later, by a static
// document, frees its blocks itself).
thread_local BlocosLivres *alCache = nullptr;

class BlocosLivres
{
public:
    BlocosLivres() { alCache = this; }
    ~BlocosLivres()
    {
        alCache = nullptr;
        while (m_primeiro) {
            void *b = m_primeiro;
            m_primeiro = *static_cast<void **>(b);
            ::operator delete(b);
        }
    }
    void *tirar()
    {
        if (!m_primeiro)
            return nullptr;
        void *b = m_primeiro;
        m_primeiro = *static_cast<void **>(b);
        --m_quantos;
        return b;
    }
    bool guardar(void *b)
    {
        if (m_quantos >= Maximo)
            return false;
        *static_cast<void **>(b) = m_primeiro;
        m_primeiro = b;
        ++m_quantos;
        return true;
    }

private:
    // 16 MB: the wrappers of the largest invoices.
    static constexpr std::size_t Maximo = 256;
    void *m_primeiro = nullptr;
    std::size_t m_quantos = 0;
};

thread_local BlocosLivres alBlocosLivres;

BlocosLivres *blocosLivres()
{
    // Touching the thread_local object constructs it on first use.
    static thread_local bool usado = false;
    if (!usado) {
        usado = true;
        (void)&alBlocosLivres;
    }
    return alCache;
}

} // namespace

ArenaNos *ArenaNos::Criar()
{
    return new ArenaNos();
}

ArenaNos::~ArenaNos()
{
    while (m_blocos) {
        Bloco *b = m_blocos;
        m_blocos = b->anterior;
        b->~Bloco();
        BlocosLivres *cache = blocosLivres();
        if (!cache || !cache->guardar(b))
            ::operator delete(b);
    }
}

std::size_t ArenaNos::classeDe(std::size_t bytes)
{
    if (bytes <= MaiorPequeno)
        return (bytes + 15) / 16;
    return MaiorPequeno / 16 + static_cast<std::size_t>(std::bit_width(bytes - 1)) - 8;
}

std::size_t ArenaNos::bytesDaClasse(std::size_t classe)
{
    if (classe <= MaiorPequeno / 16)
        return classe * 16;
    return std::size_t(1) << (classe - MaiorPequeno / 16 + 8);
}

void *ArenaNos::Alocar(std::size_t tamanho)
{
    const std::size_t bytes = tamanho + Cabecalho;
    if (bytes > MaiorLugar) {
        char *lugar = static_cast<char *>(::operator new(bytes));
        new (lugar) CabecalhoLugar{nullptr, 0};
        return lugar + Cabecalho;
    }
    const std::size_t classe = classeDe(bytes);
    char *lugar = nullptr;
    if (Livre *l = m_livres[classe]) {
        m_livres[classe] = l->proximo;
        lugar = reinterpret_cast<char *>(l);
    } else {
        const std::size_t tamanhoLugar = bytesDaClasse(classe);
        if (static_cast<std::size_t>(m_fim - m_p) < tamanhoLugar) {
            // The rest of the current block is left unused.
            BlocosLivres *cache = blocosLivres();
            void *memoria = cache ? cache->tirar() : nullptr;
            auto *b = new (memoria ? memoria : ::operator new(sizeof(Bloco))) Bloco;
            b->anterior = m_blocos;
            m_blocos = b;
            m_p = b->dados;
            m_fim = b->dados + sizeof b->dados;
        }
        lugar = m_p;
        m_p += tamanhoLugar;
    }
    ++m_emUso;
    new (lugar) CabecalhoLugar{this, classe};
    return lugar + Cabecalho;
}

void ArenaNos::Liberar(void *objeto) noexcept
{
    if (!objeto)
        return;
    char *lugar = static_cast<char *>(objeto) - Cabecalho;
    const CabecalhoLugar cabecalho = *reinterpret_cast<CabecalhoLugar *>(lugar);
    ArenaNos *arena = cabecalho.arena;
    if (!arena) {
        ::operator delete(lugar);
        return;
    }
    auto *l = reinterpret_cast<Livre *>(lugar);
    l->proximo = arena->m_livres[cabecalho.classe];
    arena->m_livres[cabecalho.classe] = l;
    if (--arena->m_emUso == 0 && !arena->m_dono)
        delete arena;
}

void ArenaNos::Soltar() noexcept
{
    m_dono = false;
    if (m_emUso == 0)
        delete this;
}

} // namespace kv::xml
