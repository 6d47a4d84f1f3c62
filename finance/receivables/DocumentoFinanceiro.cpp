/*
 * Status tests, document-kind helpers and thin SQL wrappers shared by the money screens. Every
 * status test trims its input before comparing, so padded column values still match the StatusDoc
 * constants. StatusBaixado builds on StatusBaixadoSemCaixa, and StatusRenegociavel builds on
 * StatusBaixado, so a change to the settled group reaches all three. The inserts go through
 * ExecutaSQL with positional values, while BloqueiaDocumentos and NaTransacao give callers the
 * lock order and the transaction their writes run in.
 */
#include "finance/receivables/DocumentoFinanceiro.h"

#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

bool StatusBaixado(const QString &status)
{
    // 'BA' is tested here and 'AN' or 'CS' through StatusBaixadoSemCaixa; StatusBaixados must list
    // the same three.
    return status.trimmed() == kv::StatusDoc::Baixado || StatusBaixadoSemCaixa(status);
}

bool StatusBaixadoSemCaixa(const QString &status)
{
    const QString s = status.trimmed();
    return s == kv::StatusDoc::Antecipado || s == kv::StatusDoc::Custodia;
}

bool StatusEncerrado(const QString &status)
{
    const QString s = status.trimmed();
    return s == kv::StatusDoc::Cancelado || s == kv::StatusDoc::Renegociado || s == kv::StatusDoc::Devolvido;
}

QStringList StatusBaixados()
{
    return {kv::StatusDoc::Baixado, kv::StatusDoc::Antecipado, kv::StatusDoc::Custodia};
}

bool StatusRenegociavel(const QString &status)
{
    const QString s = status.trimmed();
    // A blank status is refused first; for example 'DD' passes, while 'AN' fails through
    // StatusBaixado.
    return !s.isEmpty() && !StatusBaixado(s) && s != kv::StatusDoc::Renegociado && s != kv::StatusDoc::Cancelado;
}

namespace kv {

QString LadoDocumento(const QString &tipo)
{
    const QString t = tipo.trimmed();
    // Only the three payable codes give LadoPagar, so an empty or unknown kind counts as
    // receivable.
    return t == QLatin1String("CPO") || t == QLatin1String("CPF") || t == QLatin1String("CPC") ? LadoPagar
                                                                                                : LadoReceber;
}

QString DescricaoTipoDocumento(const QString &tipo)
{
    static const struct {
        const char *codigo;
        const char *descricao;
    } tipos[] = {
        {"CRC", "Contas A Receber de Cliente"}, {"CRF", "Contas A Receber de Fornecedor"},
        {"CRO", "Contas A Receber Outras"},     {"CPF", "Contas A Pagar de Fornecedor"},
        {"CPC", "Contas A Pagar de Cliente"},   {"CPO", "Contas A Pagar Outras"},
    };
    const QString t = tipo.trimmed();
    // A kind missing from the six-entry table returns an empty string.
    for (const auto &d : tipos)
        if (t == QLatin1String(d.codigo))
            return QString::fromUtf8(d.descricao);
    return QString();
}

QString NotaFiscalDocumento(const QString &tipo, const QString &notaFiscal, const QString &parcela)
{
    // The instalment text is trimmed only for this test and is appended as given below.
    if (parcela.trimmed().isEmpty())
        return notaFiscal;
    const QString t = tipo.trimmed();
    // For example, 'CRC' with "123" and "2" gives "123-2", and 'CPF' gives "123  2"; 'CRF' and
    // 'CPC' keep "123".
    if (t == QLatin1String("CRC") || t == QLatin1String("CRO"))
        return notaFiscal + QLatin1Char('-') + parcela;
    if (t == QLatin1String("CPF") || t == QLatin1String("CPO"))
        return notaFiscal + QLatin1String("  ") + parcela;
    return notaFiscal;
}

int TipoMovimentoCaixa(const QString &sigla)
{
    const int tipo =
        RetornaValor(QStringLiteral("Select tcxmvcod from tcxmv where tcxmvsigla = :0"), sigla).toInt();
    // A missing row converts to 0 through toInt and is refused here together with negative codes.
    if (tipo <= 0)
        throw Exception(QStringLiteral("Para essa operação é necessário cadastrar um tipo de movimentação de caixa "
                                       "com sigla \"")
                        + sigla + QStringLiteral("\"."));
    return tipo;
}

void InsereHistoricoDocumento(int empresa, int documento, const QString &status, const QDateTime &quando,
                              int usuario)
{
    ExecutaSQL(QStringLiteral("insert into docs values (:0,:1,:2,:3,:4)"),
               QVariantList{empresa, documento, status, quando, usuario});
}

void VinculaParcelaDocumento(int empresa, int titulo, int parcela, int documento)
{
    ExecutaSQL(QStringLiteral("insert into cde values (:0,:1,:2,:3)"),
               QVariantList{empresa, titulo, parcela, documento});
}

void InsereCreditoCliente(int codigo, int cliente, const QVariant &valor, const QDateTime &quando, int usuario,
                          const QString &tipo, const QString &observacao, int documento)
{
    ExecutaSQL(QStringLiteral("insert into clicred values (:0,:1,:2,:3,:4,:5,:6,:7)"),
               QVariantList{codigo, cliente, valor, quando, usuario, tipo, observacao, documento});
}

std::map<int, QString> BloqueiaDocumentos(int empresa, const QList<int> &codigos)
{
    QStringList lista;
    for (const int c : codigos)
        lista << QString::number(c);
    std::map<int, QString> status;
    // The codes travel as one array literal such as "{4,7}" cast to integer[]; ordering by doccod
    // with "for update" locks rows in ascending code order. An empty list gives "{}" and an empty
    // map.
    for (const auto q = AbreConsulta(QStringLiteral("select doccod, docsta from doc where docempparcod = :0 and doccod "
                                                    "= any(cast(:1 as integer[])) order by doccod for update"),
                                     QVariantList{empresa, QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}')});
         !q->Eof(); q->Next())
        status[q->FieldByName(QStringLiteral("doccod"))->AsInteger()] =
            q->FieldByName(QStringLiteral("docsta"))->AsString().trimmed();
    return status;
}

void NaTransacao(const void *dono, const std::function<void()> &passo)
{
    TControleTransacao::IniciarTransacao(dono);
    try {
        passo();
        TControleTransacao::ConfirmarTransacao(dono);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(dono);
        throw;
    }
}

} // namespace kv
