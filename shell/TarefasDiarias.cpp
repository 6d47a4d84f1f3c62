/*
 * Two once-a-day jobs run from the main form. Blocking customers without purchases is guarded by a
 * date kept in an ini file in the program folder, so that guard applies per folder. The notice of
 * payables due today is guarded by a message already in the database, so it is posted once for all
 * users.
 */
#include "shell/TarefasDiarias.h"

#include "core/PastaPrograma.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "shell/ControleAcesso.h"

#include "platform/db/Decimal.h"

#include <QFile>
#include <QSettings>
#include <QVariantList>

namespace kv {

void bloqueiaCliSemVenda(const QDate &hoje)
{
    const QString arquivo = PastaPrograma() + QStringLiteral("confclisemvenda.ini");
    const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    {
        QSettings ini(arquivo, QSettings::IniFormat);
        if (ini.value(QStringLiteral("Bloqueio/UltimaExecucao")).toString() == dia)
            return;
    }
    // A missing configuration row or a null converts to 0: nothing is blocked, but the day is
    // still recorded.
    const int dias =
        RetornaValor(QStringLiteral("select confbloqclisemvenda from conf where confempparcod = :0"), CodigoEmpresa)
            .toInt();
    // Date minus date gives days. With dias 30, a purchase 45 days ago gives 45 > 30 and blocks
    // the customer; no purchase date gives 0 and never blocks.
    if (dias > 0)
        ExecutaSQL(QStringLiteral("update cli set clibloq = 'S' where ABS(COALESCE(cliducomp, CURRENT_DATE) - "
                                  "CURRENT_DATE) > :0"),
                   dias);
    // Written only after the update, so a run that throws before this point is repeated on the
    // next call.
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Bloqueio/UltimaExecucao"), dia);
}

bool RecebeAvisoContasAPagar()
{
    return PossuiPrivilegioEspecial(QStringLiteral("PERMITIR_RECEBER_MENSAGEM_CONTAS_A_PAGAR"));
}

void enviaContasAPagar()
{
    // Any message dated today on the database clock whose subject contains that text, in any case,
    // stops the posting, whoever received it.
    if (ExisteRegistro(QStringLiteral("select m.mens_cod from mensagem m join mens_para p on p.menspara_mens_cod = "
                                      "m.mens_cod where upper(m.mens_assunto) like '%BOLETOS EM ABERTO%' and "
                                      "m.mens_dtlan between current_date and current_date + interval '1 day' - "
                                      "interval '1 second' limit 1")))
        return;
    const QVariantList contas =
        RetornaValor(QStringLiteral("SELECT count(doccod) as qtde_doc, round(sum(docv),2) as total FROM doc WHERE "
                                    "docsta = 'LA' AND doctipo IN ('CPF', 'CPO') AND docempparcod = :0 AND "
                                    "CAST(docdvenc AS DATE) = date(now())"),
                     CodigoEmpresa)
            .toList();
    const int quantidade = contas.value(0).toInt();
    // No payable due today means no message.
    if (quantidade == 0)
        return;
    // Two decimals with the process-wide decimal comma, no thousands points.
    const QString total = Decimal::fromString(contas.value(1).toString()).toString(2).replace(QLatin1Char('.'),
                                                                                               QLatin1Char(','));
    const QString texto = QStringLiteral("Existem %1 títulos vencendo hoje no total de R$ %2.").arg(quantidade).arg(total);
    // The code is taken first so the recipient row can point at the same message.
    const int codigo = RetornaValor(QStringLiteral("SELECT nextval('mensagem_mens_cod_seq') AS mens_cod")).toInt();
    ExecutaSQL(QStringLiteral("INSERT INTO mensagem (mens_cod, mens_dtlan, mens_de, mens_assunto, mens_texto1) VALUES "
                              "(:0, now(), :1, :2, :3)"),
               QVariantList{codigo, 100, QStringLiteral("Boletos em Aberto"), texto});
    const int usuario = FuncionarioUsuario().toInt();
    if (!ExisteRegistro(QStringLiteral("SELECT menspara_mens_cod FROM mens_para WHERE menspara_mens_cod = :0 AND "
                                       "menspara_para = :1"),
                        QVariantList{codigo, usuario}))
        ExecutaSQL(QStringLiteral("INSERT INTO mens_para (menspara_mens_cod, menspara_para, menspara_dtreceb, "
                                  "menspara_dtexc) VALUES (:0, :1, NULL, NULL)"),
                   QVariantList{codigo, usuario});
}

} // namespace kv
