#pragma once
// Settlement ("efetivação") of a delivered document: an invoice, a service
// invoice or a CT-e. The kind names the table whose row is stamped as
// settled and the title column that points to it; the settlement services
// keep it from their creation.

#include <QString>

#include <functional>

class TDataSet;

// In this order: 0 invoice (nf), 1 service invoice (serv), 2 CT-e (cte).
enum class TTipoEfetivacao : unsigned char { NF = 0, SE = 1, CT = 2 };

// "NF", "SE" or "CT", any case; an unknown text sets `ok` to false and gives NF.
TTipoEfetivacao StrToTipoEfetivacao(bool &ok, const QString &texto);
// "NF", "SE", "CT"; empty for a value outside the three.
QString TipoEfetivacaoToStr(TTipoEfetivacao tipo);

class TServicoEfetivacao
{
public:
    explicit TServicoEfetivacao(TTipoEfetivacao tipo) : m_tipo(tipo) {}
    virtual ~TServicoEfetivacao() = default;
    TServicoEfetivacao(const TServicoEfetivacao &) = delete;
    TServicoEfetivacao &operator=(const TServicoEfetivacao &) = delete;

    TTipoEfetivacao Tipo() const { return m_tipo; }

private:
    TTipoEfetivacao m_tipo;
};

namespace kv {

// What the settlement reads and stamps of a kind's document: its table and
// columns, the title column that points to it, and the authorisation
// protocol's table (with its key and column).
struct TabelaEfetivacao {
    const char *texto;          // "NF"
    const char *tabela;         // nf
    const char *chave;          // nfcod
    const char *empresa;        // nfempparcod
    const char *usuario;        // nfefetusuparcod: the settling user, the stamp
    const char *momento;        // nfefetdt
    const char *vinculoTitulo;  // cprnfcod
    const char *numero;         // nfnum
    const char *status;         // nfsta
    const char *emissao;        // nfdtemi
    const char *operacao;       // nfopnfcod
    const char *cliente;        // nfparcod
    const char *plano;          // nfplpgcod
    const char *cobranca;       // nftccod
    const char *valor;          // nfvl
    const char *vinculoNota;    // the invoice column that carries it on a loading (empty for NF)
    const char *protocolo;      // nfe
    const char *protocoloChave; // nfenfcod
    const char *protocoloNumero; // nfe_infprot_nprot
};
// The kind's table; a value outside the three raises "Não foi possível
// encontrar o tipo de efetivação".
const TabelaEfetivacao &TabelaDoTipo(TTipoEfetivacao tipo);

// While it lives, the dataset shows only the rows whose `marca` column holds
// "X", with its controls disabled; when it ends (also by an exception) the
// dataset is unfiltered, its own filter handler back and its controls
// enabled again. A row being edited is posted first.
class SomenteMarcados
{
public:
    SomenteMarcados(TDataSet *dataSet, const QString &marca);
    ~SomenteMarcados();
    SomenteMarcados(const SomenteMarcados &) = delete;
    SomenteMarcados &operator=(const SomenteMarcados &) = delete;

private:
    TDataSet *m_dataSet;
    std::function<void(TDataSet *, bool &)> m_filtroAnterior;
};

} // namespace kv
