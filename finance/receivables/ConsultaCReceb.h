#pragma once
// The receivables consultation's list without its window: the statement of
// a filter (every typed value a bound parameter), and the refresh that runs
// it on a worker thread over a connection of its own. The user-interface
// thread hands the refresh a filter and receives the rows, their count and
// their sum; of several requests made while one runs, only the latest is
// run next and shown.

#include "platform/db/Decimal.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace kv {

class PgResult;

struct FiltroCReceb {
    int empresa = 0;
    bool qualquerData = false;
    bool porLancamento = false; // "Dt.Lanc." instead of "Dt.Venc."
    QDate de, ate;
    // "Em aberto", "Vencidos", "A vencer", "Antecipados", "Recebidos", "Todos".
    int status = 0;
    QString notaFiscal, documento, nossoNumero, arquivoRemessa, observacao, observacaoBoleto;
    std::optional<int> cobranca, conta, parceiro, carteira, vendedor, rota, municipio, grupo, localidade;
    // 0 all, 1 suppliers, 2 customers.
    int tipoParceiro = 0;
    QString tipoCobranca; // tctdoc; empty: every kind
    // The value and days-late ranges as their frames write them (numbers
    // only), and the free search text (a prefix of any listed column).
    QString faixaValor, faixaAtraso;
    QString busca;
    // "Dt.Venc", "Dt. Emi", "Dt.Lan", "Parceiro", "Valor", "N.Fiscal",
    // "Doc/Cheque", "RCA", "Cód Rota", "Município".
    int ordem = 0;
    bool crescente = true;
};

enum StatusCReceb { EmAberto, Vencidos, AVencer, Antecipados, Recebidos, Todos };

// The list statement; its values are appended to `parametros`.
QString SqlCReceb(const FiltroCReceb &filtro, QVariantList &parametros);

struct ResultadoCReceb {
    int pedido = 0;
    std::unique_ptr<PgResult> linhas; // null after an error
    int quantidade = 0;
    Decimal total;
    QString erro;
};

// One refresh at a time on its own connection; Pedir from the user-interface
// thread. Entregar runs on the user-interface thread (queued to `contexto`)
// with the result of the latest request only; Terminou after every run.
class AtualizacaoCReceb
{
public:
    AtualizacaoCReceb(QObject *contexto, const TDatabase &modelo);
    ~AtualizacaoCReceb();

    void Pedir(const FiltroCReceb &filtro);
    bool Ocupada() const { return m_rodando; }

    std::function<void(ResultadoCReceb &)> Entregar;

private:
    void iniciar();
    void terminou(ResultadoCReceb &resultado);

    QObject *m_contexto;
    TDatabase m_banco;
    std::thread m_thread;
    bool m_rodando = false;
    int m_pedido = 0;
    std::optional<FiltroCReceb> m_pendente;
};

// A query opened with rows another thread fetched.
class TQueryPronta : public TQuery
{
public:
    void AbrirCom(std::unique_ptr<PgResult> linhas);

protected:
    void OpenCursor(std::unique_ptr<PgResult> &result) override;

private:
    std::unique_ptr<PgResult> m_pronta;
};

} // namespace kv
