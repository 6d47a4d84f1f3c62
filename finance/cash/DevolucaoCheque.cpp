#include "finance/cash/DevolucaoCheque.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidaCaixa.h"
#include "finance/cash/DinheiroDocumento.h"
#include "finance/cash/ListaCheques.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace {

const char kDonoDevolucao = 0;

int codigoDevolucao(const QString &sql)
{
    const QVariant v = RetornaValor(sql);
    return v.isNull() ? 0 : v.toInt();
}

} // namespace

namespace kv {

ConfiguracaoDevolucao LeConfiguracaoDevolucao()
{
    ConfiguracaoDevolucao c;
    c.cobranca = codigoDevolucao(QStringLiteral("select tccod from tc where tctdoc='CHDV' order by tccod limit 1"));
    if (c.cobranca < 1) {
        c.recusa = QStringLiteral("Para essa operação é necessário cadastrar cobrança \"CHDV\" para cheque devolvido.");
        return c;
    }
    c.tipoMovimento = codigoDevolucao(QStringLiteral("select tcxmvcod from tcxmv where tcxmvsigla='CHDV'"));
    if (c.tipoMovimento < 1)
        c.recusa = QStringLiteral("Para essa operação é necessário cadastrar um tipo de movimentação de caixa com "
                                  "sigla \"CHDV\" para estorno de cheque por motivo de devolução.");
    return c;
}

QString RecusaMotivoDevolucao(const std::vector<ChequeDevolvido> &cheques)
{
    for (const auto &c : cheques)
        if (c.motivo <= 0)
            return QStringLiteral("Informe o motivo de devolução do documento %1.").arg(c.numero);
    return QString();
}

void DevolveCheques(const std::vector<ChequeDevolvido> &cheques, int caixa, const QDateTime &agora)
{
    const ConfiguracaoDevolucao config = LeConfiguracaoDevolucao();
    if (!config.recusa.isEmpty())
        throw Exception(config.recusa);
    const QString semMotivo = RecusaMotivoDevolucao(cheques);
    if (!semMotivo.isEmpty())
        throw Exception(semMotivo);
    kv::EmTransacaoCheque(&kDonoDevolucao, [&] {
        // Every cheque is locked first, lower codes first, before any
        // movement, as every write-off and reversal locks its documents: a
        // group's reversal meeting this return waits for it instead of
        // holding a cheque this return then asks for. A second workstation
        // returning one of them waits here and then finds it reopened.
        QList<int> codigos;
        for (const auto &c : cheques)
            codigos << c.codigo;
        BloqueiaDocumentos(CodigoEmpresa, codigos);
        for (const auto &c : cheques) {
            auto doc = AbreConsulta(QStringLiteral("select docsta,docv - coalesce(docdescb, 0) + coalesce(docjurosb, 0) "
                                                   "as pago,docdevparcod,docdonocxcod,doc_conta_id,doc_cc_id from doc "
                                                   "where doccod=:0 and docempparcod=:1 for update"),
                                    QVariantList{c.codigo, CodigoEmpresa});
            if (doc->IsEmpty() || doc->FieldByName(QStringLiteral("docsta"))->AsString().trimmed() != c.status)
                throw Exception(QStringLiteral("O cheque %1 (documento %2) já foi alterado por outra estação.")
                                    .arg(c.numero)
                                    .arg(c.codigo));
            // Then the movement that settled it, shared perhaps with other
            // cheques: a reversal of one of them locks it too, and so waits
            // for this return and then reads this cheque as returned. The
            // debit below gives back the cheque's part of it.
            // What the cheque paid (its face less discount plus interest)
            // goes back, never more than that movement still holds.
            int recebido = 0;
            Decimal devolver = doc->FieldByName(QStringLiteral("pago"))->AsDecimal();
            Decimal resta;
            for (const MovimentoDinheiro &m : DinheiroDoDocumento(CodigoEmpresa, c.codigo).movimentos)
                if (!m.legado && !m.DevolvidoInteiro() && m.tipo == QLatin1String("C")) {
                    recebido = m.codigo;
                    resta = m.valor - m.devolvido;
                }
            if (recebido > 0 && devolver > resta)
                devolver = resta;
            const QVariant dono = doc->FieldByName(QStringLiteral("docdonocxcod"))->Value();
            // The debit goes to the register that held the cheque: it must
            // be open on the return day as well as the screen's register.
            for (const int cx : {caixa, dono.isNull() ? 0 : dono.toInt()}) {
                if (cx > 0 && !DataCaixaAberta(cx, c.devolucao))
                    throw Exception(QStringLiteral("Data de Lançamento não permitida. Caixa %1 fechado (cheque %2).")
                                        .arg(cx)
                                        .arg(c.numero));
            }
            ExecutaComValores(QStringLiteral("update cli set clibloq='S', clibloqd=now(), clibloqobs='CHEQ DEVOLVIDO: ' "
                                             "|| :0 where cliparcod=:1"),
                              QVariantList{c.numero, doc->FieldByName(QStringLiteral("docdevparcod"))->Value()});
            const int k = RetornaValor(QStringLiteral("Select nextval('seq_cxmv')")).toInt();
            const QString texto = QStringLiteral("Movimento referente a estorno por cheque devolvido.");
            ExecutaComValores(
                QStringLiteral("Insert into cxmv (cxmvempparcod,cxmvcod,cxmvtcxmvcod,cxmvnumdoc,cxmvtipo,cxmvcxcod,"
                               "cxmvdlanc,cxmvv,cxmvfunparcod,cxmvdsis,cxmvsta,cxmv_conta_id,cxmvdoccod,cxmv_d_conc,"
                               "cxmv_cc_id,cxmvobs,cxmv_estorno_cxmvcod) Values (:0,:1,:2,:3,'D',:4,:5,:6,:7,:8,'B',:9,"
                               ":10,:11,:12,:13,:14)"),
                QVariantList{CodigoEmpresa, k, config.tipoMovimento, c.numero, dono, agora,
                             devolver.toVariant(), CodigoUsuario, agora,
                             doc->FieldByName(QStringLiteral("doc_conta_id"))->Value(), c.codigo, c.devolucao,
                             doc->FieldByName(QStringLiteral("doc_cc_id"))->Value(), texto,
                             recebido > 0 ? QVariant(recebido) : QVariant()});
            const QDateTime estacao = QDateTime::currentDateTime();
            ExecutaComValores(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,cxmvsdhi,"
                                             "cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,'B',:2,:3,:4,:5)"),
                              QVariantList{CodigoEmpresa, k, estacao, estacao, texto, CodigoUsuario});
            // The cheque's money left with the debit above: it no longer
            // points to the movement that settled it (shared, perhaps, with
            // other cheques that stay settled by it).
            ExecutaComValores(QStringLiteral("update doc set docsta='LA',docdsta=:0,doccheqdevusuparcod=:1,doctccod=:2,"
                                             "docdpag=null,docdbai=null,doctdvchcod=:3,doccheqdevdt=:4,"
                                             "docdonocxcod=:5,docdonousuparcod=:6,docdonodt=:7,doccxmvcod=null where doccod=:8 and "
                                             "docempparcod=:9"),
                              QVariantList{agora, CodigoUsuario, config.cobranca, c.motivo, c.devolucao, caixa,
                                           CodigoUsuario, agora, c.codigo, CodigoEmpresa});
            ExecutaComValores(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                             "docsfunparcod) values (:0,:1,'LA',now(),:2)"),
                              QVariantList{CodigoEmpresa, c.codigo, CodigoUsuario});
        }
    });
}

void ReapresentaCheques(const std::vector<int> &documentos, const QDateTime &agora)
{
    kv::EmTransacaoCheque(&kDonoDevolucao, [&] {
        for (const int d : documentos) {
            const qint64 mudou = ExecutaComValores(
                QStringLiteral("update doc set docsta='RE',docdsta=:0,docfunparcod=:1,docdpag=null,docdbai=null,"
                               "docdvenc=:2 where doccod=:3 and docempparcod=:4 and docsta='DR'"),
                QVariantList{agora, CodigoUsuario, agora, d, CodigoEmpresa});
            if (mudou != 1)
                throw Exception(
                    QStringLiteral("O documento %1 não está mais entre os cheques a reapresentar: foi alterado por outra "
                                   "estação.")
                        .arg(d));
            ExecutaComValores(QStringLiteral("insert into docs values (:0,:1,'RE',:2,:3)"),
                              QVariantList{CodigoEmpresa, d, agora, CodigoUsuario});
        }
    });
}

} // namespace kv
