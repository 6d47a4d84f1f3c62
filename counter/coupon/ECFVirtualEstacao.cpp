/*
 * Sets up the workstation's fiscal printer component from the settings "Utilitário ECF" keeps.
 * PreparaECFEstacao gives the design defaults. ConfiguraECFEstacao then picks the model through
 * DefineModeloEstacao, applies port and speed, gives the component a clock built on the server's
 * time and puts the company on the tape header before activating it. For the software printer the
 * port must be a serial, and that serial names the state file; both are set only while the
 * component is inactive. Header text from the database passes through textoBobina and junta, so it
 * cannot add markup or leave dangling separators.
 */
#include "counter/coupon/ECFVirtualEstacao.h"

#include "core/Documentos.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "counter/coupon/ArquivoRegistrosECF.h"
#include "ecf/component/TRURoECF.h"
#include "ecf/virtual/TRURoECFVirtual.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/device/TRURoDevice.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QString>
#include <QVariantList>

#include <memory>

namespace {

// Surrounding spaces are trimmed before parsing, so " 2 " reads 2. Text that is no number, such as
// "x", reads 0 rather than failing.
int inteiroRegistro(const char *nome)
{
    bool ok = false;
    const int n = LeRegistro(QString::fromLatin1(nome)).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A text of the database on the tape: no markup of its own, no control
// characters.
QString textoBobina(const QString &texto)
{
    // Each non-printable character becomes a space, so simplified() can then collapse and trim the
    // runs. Escaping comes last: "A\tB  <x>" gives "A B &lt;x&gt;".
    QString limpo;
    for (const QChar c : texto)
        limpo += c.isPrint() ? c : QChar(u' ');
    return limpo.simplified().toHtmlEscaped();
}

// "a - b - c" without the parts that are empty.
QString junta(const QStringList &partes, const QString &separador)
{
    // Parts that are only whitespace are dropped, and the others are trimmed. For example {"Rua
    // A", " ", "Centro"} joined with " - " gives "Rua A - Centro", with no doubled separator.
    QStringList cheias;
    for (const QString &p : partes)
        if (!p.trimmed().isEmpty())
            cheias << p.trimmed();
    return cheias.join(separador);
}

} // namespace

namespace kv {

void DefineModeloEstacao(TRURoECF &ecf, TRURoECFVirtual &ecfVirtual, int tipo, const QString &porta)
{
    // Only 0 selects Daruma; 1 and any unknown value select Bematech.
    if (tipo != TipoECFVirtual) {
        ecf.SetModelo(tipo == TipoECFDaruma ? ecfDaruma : ecfBematech);
        return;
    }
    // The serial names the state file: nothing but letters and digits.
    static const QRegularExpression serial(QStringLiteral("^[A-Za-z0-9]{1,20}$"));
    // The check runs before SetECF or any field is touched, so a refused port leaves the component
    // as it was.
    const QString numero = porta.trimmed();
    if (!serial.match(numero).hasMatch())
        throw Exception(QStringLiteral("A porta da impressora \"ECF Virtual\" é o seu número de série, como cadastrado "
                                       "em \"Manutenção de Impressoras ECF\": informe-o na Porta (letras e números, "
                                       "até 20)."));
    if (ecfVirtual.ECF() != &ecf)
        ecfVirtual.SetECF(&ecf);
    // An active printer keeps the memory it was opened with.
    if (!ecf.Ativo()) {
        // A port "ABC123" gives serial ABC123 and the state file "ruroecf_ABC123.ini" in the
        // fiscal-printer folder.
        TRURoECFVirtualClass &impressora = *ecfVirtual.ECFVirtualClass();
        impressora.fpNumSerie = numero;
        impressora.NomeArqINI = PastaArquivosECF() + QStringLiteral("ruroecf_") + numero + QStringLiteral(".ini");
    }
    ecf.SetModelo(ecfECFVirtual);
}

ConfiguracaoECFEstacao LeConfiguracaoECFEstacao()
{
    // The port is kept as stored. DefineModeloEstacao trims it for the serial, but SetPorta
    // receives it untrimmed.
    return {inteiroRegistro("ecf_tipo"), LeRegistro(QStringLiteral("ecf_porta")), inteiroRegistro("ecf_velocidade")};
}

QString AvisoECFVirtualEstacao()
{
    if (LeConfiguracaoECFEstacao().tipo != TipoECFVirtual)
        return QString();
    return QStringLiteral("A impressora fiscal desta estação é a ECF Virtual: as leituras e os cancelamentos de "
                          "cupom dela são feitos em \"Utilitário ECF\".");
}

void PreparaECFEstacao(TRURoECF &ecf, bool bobinaHTML)
{
    // The model and COM1 are only defaults; ConfiguraECFEstacao replaces them from the settings.
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta(QStringLiteral("COM1"));
    ecf.SetTimeOut(6);
    TRURoECFClass &drv = ecf.Driver();
    drv.IntervaloAposComando = 50;
    drv.MsgAguarde = QStringLiteral("Aguardando a resposta da Impressora: %d segundos");
    drv.MsgTrabalhando = QStringLiteral("Impressora está trabalhando");
    drv.ExibeMensagem = false;
    drv.BloqueiaMouseTeclado = false;
    drv.MsgRelatorio = QStringLiteral("Imprimindo %s  %dª Via ");
    drv.MsgPausaRelatorio = QStringLiteral("Destaque a %dª via, <ENTER> proxima, %d seg.");
    drv.PaginaDeCodigo = 850;
    drv.ArqLOG = PastaArquivosECF() + QStringLiteral("erro.txt");
    ecf.Device()->SetHandShake(hsRTS_CTS);
    ecf.Device()->SetHardFlow(true);
    ecf.QuebraLinhaRodape = false;
    // The anchored pattern is matched against each parameter line, so only a line that is exactly
    // "HTML=1" becomes "HTML=0".
    ecf.MemoParams = TRURoECF::MemoParamsPadrao();
    if (!bobinaHTML)
        ecf.MemoParams.replaceInStrings(QRegularExpression(QStringLiteral("^HTML=1$")), QStringLiteral("HTML=0"));
}

void ConfiguraECFEstacao(TRURoECF &ecf, TRURoECFVirtual &ecfVirtual, const ConfiguracaoECFEstacao &impressora)
{
    // The model is set first, so a refused software-printer port throws before the port or speed
    // change.
    DefineModeloEstacao(ecf, ecfVirtual, impressora.tipo, impressora.porta);
    ecf.SetPorta(impressora.porta);
    ecf.Device()->Baud = impressora.velocidade;
    // This overrides the 50 that PreparaECFEstacao sets.
    ecf.Driver().IntervaloAposComando = 10;
    ecf.Agora = RelogioServidor();
    // The software printer has no clock of its own: its day is the shop's.
    if (impressora.tipo == TipoECFVirtual)
        ecf.Driver().Agora = ecf.Agora;
    // The header is rebuilt from whatever parameters the component holds. A second call replaces
    // the same LIN lines again rather than adding new ones.
    ecf.MemoParams = ParametrosBobinaEmpresa(ecf.MemoParams, CodigoEmpresa);
    // An active printer is neither reactivated nor given fresh tables.
    if (!ecf.Ativo()) {
        ecf.Ativar();
        ecf.CarregaAliquotas();
        ecf.CarregaFormasPagamento();
    }
}

std::function<QDateTime()> RelogioServidor()
{
    // Without a connection (a screen built before the login) the
    // workstation's clock is all there is.
    const QDateTime base = vuzov && vuzov->Connected() ? DataHoraServidor() : QDateTime::currentDateTime();
    auto decorrido = std::make_shared<QElapsedTimer>();
    decorrido->start();
    return [base, decorrido] { return base.addMSecs(decorrido->elapsed()); };
}

QStringList ParametrosBobinaEmpresa(const QStringList &parametros, int empresa)
{
    // The left join keeps the company row when it has no town, leaving town and state empty. With
    // no row at all, e.value(i) yields nothing, so every field reads empty.
    const QVariantList e =
        RetornaValor(QStringLiteral("select pardes, parrua, parnro, parbai, mundes, munufsigla, parcep, parcnpjcpf, "
                                    "parierg from par left join mun on muncod = parmuncod where parcod = :0"),
                     empresa)
            .toList();
    const auto campo = [&e](int i) { return textoBobina(e.value(i).toString()); };
    QStringList documentos;
    // The CNPJ line appears only when the escaped value is non-empty. It is formatted from the
    // raw, trimmed value and escaped afterwards.
    if (!campo(7).isEmpty())
        documentos << QStringLiteral("CNPJ: ") + textoBobina(FormataCNPJCPF(e.value(7).toString().trimmed()));
    if (!campo(8).isEmpty())
        documentos << QStringLiteral("IE: ") + campo(8);
    const QString linhas[] = {
        QStringLiteral("<b>") + campo(0) + QStringLiteral("</b>"),
        junta({junta({campo(1), campo(2)}, QStringLiteral(", ")), campo(3)}, QStringLiteral("  -  ")),
        junta({campo(4), campo(5), campo(6)}, QStringLiteral("  -  ")),
        documentos.join(QStringLiteral("    ")),
    };
    // The header's first four lines, in its section only.
    QStringList r = parametros;
    bool cabecalho = false;
    // Any line starting with "[" switches sections, and only [Cabecalho] is edited. Its LIN000 to
    // LIN003 lines (index padded to three digits) are replaced and centred. Missing LIN lines are
    // not added, and every other line is kept.
    for (QString &p : r) {
        if (p.startsWith(u'['))
            cabecalho = p.trimmed() == QLatin1String("[Cabecalho]");
        if (!cabecalho)
            continue;
        for (int i = 0; i < 4; ++i)
            if (p.startsWith(QStringLiteral("LIN%1=").arg(i, 3, 10, QLatin1Char('0'))))
                p = QStringLiteral("LIN%1=<center>%2</center>").arg(i, 3, 10, QLatin1Char('0')).arg(linhas[i]);
    }
    return r;
}

} // namespace kv
