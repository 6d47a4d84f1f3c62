/*
 * Builds the receivables list statement from a filter and runs it off the user-interface thread.
 * SqlCReceb appends every typed value to the caller's list and writes a numbered placeholder for
 * it. AtualizacaoCReceb runs one statement at a time on a worker thread, over a connection rebuilt
 * from a live one's settings. It queues the result back to the context object's thread. A request
 * made during a run only replaces the pending filter, and a finished run with a pending filter is
 * dropped in favour of starting that filter. TQueryPronta lets a query open on rows fetched
 * elsewhere.
 */
#include "finance/receivables/ConsultaCReceb.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/PgResult.h"
#include "platform/db/TQuery.h"

#include <QMetaObject>
#include <QStringList>

#include <libpq-fe.h>

namespace kv {

namespace {

// The connection settings of a live connection, password included, so the
// worker's connection is the same user's on the same database.
QString conexaoDe(const TDatabase &modelo)
{
    QStringList partes;
    // PQconninfo lists the options in effect on the connection, ending at a null keyword. Unset or
    // empty values are skipped so the new connection falls back to libpq's defaults for them.
    if (PQconninfoOption *opcoes = PQconninfo(modelo.Handle())) {
        for (PQconninfoOption *o = opcoes; o->keyword; ++o) {
            if (!o->val || !*o->val)
                continue;
            QString valor = QString::fromUtf8(o->val);
            // Backslashes are doubled before quotes are escaped, so the backslash added before a
            // quote is not doubled again. For example, a'b is written as 'a\'b'.
            valor.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
            partes << QString::fromUtf8(o->keyword) + QStringLiteral("='") + valor + QLatin1Char('\'');
        }
        PQconninfoFree(opcoes);
    }
    return partes.join(QLatin1Char(' '));
}

} // namespace

QString SqlCReceb(const FiltroCReceb &f, QVariantList &parametros)
{
    // Each call appends one value and returns its index as a placeholder. The company is the first
    // value, so it is always :0, and the next value is :1.
    const auto valor = [&parametros](const QVariant &v) {
        parametros << v;
        return QStringLiteral(":") + QString::number(parametros.size() - 1);
    };
    // Wraps the text in % so it matches anywhere in the column.
    const auto contem = [&](const QString &texto) {
        return valor(QStringLiteral("%") + texto + QStringLiteral("%"));
    };
    const QString empresa = valor(f.empresa);
    QString sql = QStringLiteral(
                      "select distinct cast('' as varchar(1)) as chk, docempparcod, doccod, doctipo, docsta, docnum, "
                      "tctdoc, doctccod, docdvenc, docv, pardes, docdpag, docdemi, docdlan, doc_notafiscal, "
                      "docrcaparcod, rotacod, mundes from doc join par on docdevparcod=parcod join tc on "
                      "doctccod=tccod join mun on muncod = parmuncod left join cli on cliparcod = docdevparcod left "
                      "join loc on cliloccod = loccod left join rota on locrotacod = rotacod left join forn on "
                      "forparcod = docdevparcod where doctipo in ('CRC','CRO','CRV') and docempparcod = ")
                  + empresa;
    if (!f.qualquerData) {
        // One value at a time: the order of the operands of a sum is not fixed.
        const QString de = valor(f.de);
        const QString ate = valor(f.ate);
        // The cast to date makes the range inclusive of whole days, even when the column holds a
        // time.
        sql += (f.porLancamento ? QStringLiteral(" and cast(docdlan as date) between ")
                                : QStringLiteral(" and cast(docdvenc as date) between "))
               + de + QStringLiteral(" and ") + ate;
    }
    switch (f.status) {
    case EmAberto: sql += QStringLiteral(" and docsta in ('LA')"); break;
    case Vencidos:
        sql += QStringLiteral(" and docsta in ('LA') and cast(docdvenc as date) < cast(now() as date)");
        break;
    case AVencer:
        sql += QStringLiteral(" and docsta in ('LA') and cast(docdvenc as date) >= cast(now() as date)");
        break;
    case Antecipados: sql += QStringLiteral(" and docsta in ('AN')"); break;
    case Recebidos: sql += QStringLiteral(" and docsta in ('BA')"); break;
    default: break;
    }
    const struct {
        const QString &texto;
        const char *condicao;
    } textos[] = {{f.notaFiscal, " and cast(doc_notafiscal as varchar(254)) like "},
                  {f.documento, " and docnum like "},
                  {f.nossoNumero, " and docnn like "},
                  {f.arquivoRemessa, " and upper(doc_arq_remessa) like "},
                  {f.observacao, " and upper(docobs) like "},
                  {f.observacaoBoleto, " and upper(docobsbol) like "}};
    // Blank or all-space texts add nothing. The others add the trimmed text once each.
    for (const auto &t : textos)
        if (!t.texto.trimmed().isEmpty())
            sql += QLatin1String(t.condicao) + contem(t.texto.trimmed());
    const struct {
        const std::optional<int> &codigo;
        const char *condicao;
    } codigos[] = {{f.cobranca, " and doctccod = "},   {f.conta, " and doc_conta_id = "},
                   {f.parceiro, " and docdevparcod = "}, {f.carteira, " and doc_cart_codigo = "},
                   {f.vendedor, " and docrcaparcod = "}, {f.rota, " and rotacod = "},
                   {f.municipio, " and muncod = "},      {f.grupo, " and cli_cg_codigo = "},
                   {f.localidade, " and cliloccod = "}};
    // Only codes that are present add a condition. An optional that holds 0 still adds one, for
    // example doctccod = 0.
    for (const auto &c : codigos)
        if (c.codigo)
            sql += QLatin1String(c.condicao) + valor(*c.codigo);
    // The supplier and customer joins are left joins, so these tests keep only rows where that
    // join found a partner. Any other value adds no condition.
    if (f.tipoParceiro == 1)
        sql += QStringLiteral(" and forparcod > 0");
    else if (f.tipoParceiro == 2)
        sql += QStringLiteral(" and cliparcod > 0");
    if (!f.tipoCobranca.isEmpty())
        sql += QStringLiteral(" and tctdoc = ") + valor(f.tipoCobranca);
    // These ranges are appended as written, not as parameters, so they must already be complete
    // SQL fragments.
    sql += f.faixaValor + f.faixaAtraso;
    if (!f.busca.trimmed().isEmpty()) {
        // The free search: the typed text as the start of any listed column,
        // each comparison with a value of its own.
        static const char *const colunas[] = {
            "cast(docempparcod as varchar(20))", "cast(doccod as varchar(20))", "docnum", "tctdoc",
            "cast(doctccod as varchar(20))", "to_char(docdvenc, 'dd/mm/yyyy')", "to_char(round(docv, 2), 'FM999999999990D00')",
            "docsta", "pardes", "to_char(docdpag, 'dd/mm/yyyy hh24:mi:ss')"};
        QStringList ou;
        // Each of the ten columns gets its own placeholder. A search of 12 therefore adds ten
        // parameters, each the escaped text followed by %.
        for (const char *c : colunas)
            ou << QLatin1String(c) + QStringLiteral(" like ")
                      + valor(EscapaLike(f.busca.trimmed()) + QLatin1Char('%'));
        sql += QStringLiteral(" and (") + ou.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    static const char *const ordens[] = {"docdvenc", "docdemi", "docdlan", "pardes", "docv", "doc_notafiscal",
                                         "docnum", "docrcaparcod", "rotacod", "mundes"};
    // qBound keeps the index within the ten entries: -1 sorts by docdvenc and 12 sorts by mundes.
    // doccod breaks ties so that rows with equal keys keep a fixed order.
    sql += QStringLiteral(" order by ") + QLatin1String(ordens[qBound(0, f.ordem, 9)])
           + (f.crescente ? QString() : QStringLiteral(" desc")) + QStringLiteral(", doccod");
    return sql;
}

AtualizacaoCReceb::AtualizacaoCReceb(QObject *contexto, const TDatabase &modelo) : m_contexto(contexto)
{
    m_banco.SessionName = QStringLiteral("ConsultaCReceb");
    // Only the connection string is set here. The connection itself is opened by the worker on its
    // first run.
    m_banco.SetConnectionString(conexaoDe(modelo));
}

AtualizacaoCReceb::~AtualizacaoCReceb()
{
    if (m_thread.joinable()) {
        // A statement still running is cancelled rather than waited for.
        if (m_banco.Connected())
            if (PGcancel *c = PQgetCancel(m_banco.Handle())) {
                // A separate cancel object sends the request, and its error text is not read.
                // Joining afterwards still waits for the worker to finish handling the cancelled
                // statement.
                char erro[256];
                PQcancel(c, erro, sizeof erro);
                PQfreeCancel(c);
            }
        m_thread.join();
    }
}

void AtualizacaoCReceb::Pedir(const FiltroCReceb &filtro)
{
    // Every request is numbered, and the worker stamps its result with the number it was started
    // for.
    ++m_pedido;
    m_pendente = filtro;
    // During a run only the pending filter is replaced, so of several requests in between, only
    // the last is ever run.
    if (!m_rodando)
        iniciar();
}

void AtualizacaoCReceb::iniciar()
{
    // Assigning to a std::thread that is still joinable terminates the program, so the previous
    // worker, which has already queued its result, is joined first.
    if (m_thread.joinable())
        m_thread.join();
    // The worker gets its own copy of the filter and never touches m_pendente, which stays on the
    // user-interface thread.
    const FiltroCReceb filtro = *m_pendente;
    m_pendente.reset();
    m_rodando = true;
    const int pedido = m_pedido;
    m_thread = std::thread([this, filtro, pedido] {
        auto r = std::make_shared<ResultadoCReceb>();
        r->pedido = pedido;
        try {
            if (!m_banco.Connected())
                m_banco.Open();
            QVariantList parametros;
            TQuery q;
            q.SetDatabase(&m_banco);
            q.SQL.SetText(SqlCReceb(filtro, parametros));
            for (int i = 0; i < parametros.size(); ++i)
                q.Params[i].SetValue(parametros[i]);
            r->linhas = q.Run();
            int coluna = 0;
            // When no docv column exists, coluna ends equal to the column count and the sum loop
            // below never runs, leaving the total at zero.
            while (coluna < r->linhas->columns() && r->linhas->columnName(coluna) != QLatin1String("docv"))
                ++coluna;
            for (int i = 0; i < r->linhas->rows() && coluna < r->linhas->columns(); ++i)
                if (!r->linhas->isNull(i, coluna))
                    r->total = r->total + Decimal::fromString(QString::fromLatin1(r->linhas->value(i, coluna)));
            r->quantidade = r->linhas->rows();
        } catch (const Exception &e) {
            // On failure the rows are dropped and only the message is kept. The count stays 0.
            r->linhas.reset();
            r->erro = e.Message();
        } catch (const std::exception &e) {
            r->linhas.reset();
            r->erro = QString::fromLocal8Bit(e.what());
        }
        // The shared pointer keeps the result alive until the queued call runs on m_contexto's
        // thread.
        QMetaObject::invokeMethod(m_contexto, [this, r] { terminou(*r); }, Qt::QueuedConnection);
    });
}

void AtualizacaoCReceb::terminou(ResultadoCReceb &resultado)
{
    m_rodando = false;
    // The finished result is discarded and Entregar is not called, so Entregar only ever sees the
    // result of the latest request.
    if (m_pendente) {
        // A later request supersedes this result.
        iniciar();
        return;
    }
    if (Entregar)
        Entregar(resultado);
}

void TQueryPronta::AbrirCom(std::unique_ptr<PgResult> linhas)
{
    // Close comes first so that the Open below goes through OpenCursor, which takes the stored
    // rows instead of running the statement.
    Close();
    m_pronta = std::move(linhas);
    Open();
}

void TQueryPronta::OpenCursor(std::unique_ptr<PgResult> &result)
{
    // Moving the rows out empties m_pronta, so a later Open without AbrirCom queries normally.
    if (m_pronta)
        result = std::move(m_pronta);
    else
        TQuery::OpenCursor(result);
}

} // namespace kv
