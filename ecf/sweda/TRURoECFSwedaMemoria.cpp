// The Sweda fiscal-memory and detail-memory readings: printed, sent back
// through the serial line block by block, or written to files by the
// maker's library, which takes the serial port over while it works.
#include "ecf/sweda/TRURoECFSweda.h"

#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/ProtocoloPontoECF.h"
#include "ecf/base/TextoECF.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Six digits: day, month and two-digit year.
QString dataCurta(const QDateTime &d) { return d.toString(QStringLiteral("ddMMyy")); }
// The form given to the maker's library calls.
QString dataBarras(const QDateTime &d) { return d.toString(QStringLiteral("dd/MM/yy")); }
// Converts to the local 8-bit file-name encoding, because the library takes char pointers.
QByteArray texto8(const QString &t) { return QFile::encodeName(t); }

// Appends the library's result code on a new line after the message.
QString erroChamada(const QString &texto, int resultado)
{
    return texto + QStringLiteral("\r\nCod.: ") + QString::number(resultado);
}

} // namespace

// ---- Printed readings ----

void TRURoECFSweda::LeituraMemoriaFiscal(int reducaoInicial, int reducaoFinal, bool simplificada)
{
    // The number passed on is a base per family (40 on family 5, 400 on family 2, 180 otherwise)
    // plus the span of reductions. For example, family 3 reading 10 to 50 passes 180 + 40 = 220.
    const int base = NivelModelo == 5 ? 40 : NivelModelo == 2 ? 400 : 180;
    QString cmd = QStringLiteral("15") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4);
    if (NivelModelo == 5 && simplificada)
        cmd += QStringLiteral("NS");
    imprime(cmd, base + reducaoFinal - reducaoInicial, base + reducaoFinal - reducaoInicial);
}

void TRURoECFSweda::LeituraMemoriaFiscal(const QDateTime &dataInicial, const QDateTime &dataFinal, bool simplificada)
{
    const int base = NivelModelo == 5 ? 40 : NivelModelo == 2 ? 400 : 180;
    // The day span is added the same way. Dates given in reverse order make it negative and lower
    // the number.
    const int dias = int(dataInicial.date().daysTo(dataFinal.date()));
    QString cmd = QStringLiteral("16") + dataCurta(dataInicial) + dataCurta(dataFinal);
    if (NivelModelo == 5 && simplificada)
        cmd += QStringLiteral("NS");
    imprime(cmd, base + dias, base + dias);
}

// ---- Readings through the serial line ----

void TRURoECFSweda::CapturaRelatorio(const QString &cmd, QStringList &linhas)
{
    // Cleared first, so a failed capture leaves the caller an empty list.
    linhas.clear();
    const bool reTentar = ReTentar;
    const int tempoInicioMsg = TempoInicioMsg;
    // Retries stay off and TempoInicioMsg is 10 during the capture. Both are saved above and
    // restored on every exit.
    ReTentar = false;
    TempoInicioMsg = 10;
    QStringList lidas;
    try {
        // The first block is the reply to the command. Then "++" asks for more until a block
        // contains ".]}".
        QString texto = EnviaComando(cmd, 10);
        // A continuation that fails ends the capture with its error.
        for (;;) {
            const QString bloco = EnviaComando(QStringLiteral("++"), 10);
            texto += bloco;
            if (bloco.contains(QStringLiteral(".]}")))
                break;
        }
        // kv::LinhasRelatorioPontoECF splits the joined text into lines.
        lidas = kv::LinhasRelatorioPontoECF(texto);
    } catch (...) {
        try {
            // On any failure, 41 is sent and its own error is swallowed. The settings are restored
            // and the original exception is rethrown.
            EnviaComando(QStringLiteral("41"));
        } catch (const std::exception &) {
            // The error that stopped the capture is the one to show.
        }
        ReTentar = reTentar;
        TempoInicioMsg = tempoInicioMsg;
        throw;
    }
    ReTentar = reTentar;
    TempoInicioMsg = tempoInicioMsg;
    // The result is assigned only after the settings are restored.
    linhas = lidas;
}

void TRURoECFSweda::LeituraXSerial(QStringList &linhas)
{
    linhas.clear();
    // Only family 5 reads over the serial line; other families return an empty list.
    if (NivelModelo == 5)
        CapturaRelatorio(QStringLiteral("13|"), linhas);
}

void TRURoECFSweda::LeituraMemoriaFiscalSerial(int reducaoInicial, int reducaoFinal, QStringList &linhas,
                                               bool simplificada)
{
    // Reduction numbers in 4 digits, then '|', then S on family 5 when a simplified reading is
    // asked for.
    CapturaRelatorio(QStringLiteral("15") + DigitosECF(reducaoInicial, 4) + DigitosECF(reducaoFinal, 4) + u'|'
                         + (NivelModelo == 5 && simplificada ? QStringLiteral("S") : QString()),
                     linhas);
}

void TRURoECFSweda::LeituraMemoriaFiscalSerial(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                               QStringList &linhas, bool simplificada)
{
    CapturaRelatorio(QStringLiteral("16") + dataCurta(dataInicial) + dataCurta(dataFinal) + u'|'
                         + (NivelModelo == 5 && simplificada ? QStringLiteral("S") : QString()),
                     linhas);
}

void TRURoECFSweda::LeituraMFDSerial(int cooInicial, int cooFinal, QStringList &linhas,
                                     const TRURoECFTiposDocumento &)
{
    // COOs in 6 digits ending in '#'. The pause runs on every family, even when nothing is read.
    if (NivelModelo == 5)
        CapturaRelatorio(QStringLiteral("55") + DigitosECF(cooInicial, 6) + DigitosECF(cooFinal, 6) + u'#', linhas);
    dormir(300);
}

void TRURoECFSweda::LeituraMFDSerial(const QDateTime &dataInicial, const QDateTime &dataFinal, QStringList &linhas,
                                     const TRURoECFTiposDocumento &)
{
    if (NivelModelo == 5)
        CapturaRelatorio(QStringLiteral("56") + dataCurta(dataInicial) + dataCurta(dataFinal) + u'#', linhas);
    dormir(300);
}

// ---- The maker's library ----

void TRURoECFSweda::CarregaFuncaoDLL(void **funcao, const char *nome) { ResolveFuncaoDLL(*m_dll, funcao, nome, ArquivoDLL); }

// Pointers already set are left alone, so repeated CarregaDLL calls cost only a check. A missing
// entry point throws, naming the routine and the file.
void TRURoECFSweda::ResolveFuncaoDLL(const kv::BibliotecaDinamica &dll, void **funcao, const char *nome,
                                     const QString &arquivo)
{
    if (*funcao)
        return;
    *funcao = dll.Rotina(nome);
    if (!*funcao)
        throw ERURoECFErro(QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(nome)
                           + QStringLiteral(" de: ") + arquivo);
}

void TRURoECFSweda::CarregaDLL()
{
    const QString pasta = GetPathDLL();
    // Swmfd.dll must sit in the same folder as the library.
    if (!QFile::exists(pasta + QStringLiteral("Swmfd.dll")))
        throw ERURoECFErro(QStringLiteral("Não foi encontrada a dll auxiliar Swmfd.dll."));
    // The library writes its own settings afresh.
    QFile::remove(pasta + QStringLiteral("SWC.INI"));
    // The library is loaded once and kept in m_dll. CarregaFuncaoDLL dereferences m_dll, so it
    // must run after this.
    if (!m_dll) {
        try {
            m_dll = std::make_unique<kv::BibliotecaDinamica>(QString(), pasta + ArquivoDLL);
        } catch (const std::exception &e) {
            throw ERURoECFErro(QStringLiteral("Erro ao carregar a biblioteca: ") + ArquivoDLL + QStringLiteral("\r\n")
                               + MensagemDeECF(e));
        }
    }
    // All five entry points are resolved every time; the first missing one throws.
    CarregaFuncaoDLL(reinterpret_cast<void **>(&xECF_AbrePortaSerial), "ECF_AbrePortaSerial");
    CarregaFuncaoDLL(reinterpret_cast<void **>(&xECF_DownloadMFD), "ECF_DownloadMFD");
    CarregaFuncaoDLL(reinterpret_cast<void **>(&xECF_ReproduzirMemoriaFiscalMFD), "ECF_ReproduzirMemoriaFiscalMFD");
    CarregaFuncaoDLL(reinterpret_cast<void **>(&xECF_FechaPortaSerial), "ECF_FechaPortaSerial");
    CarregaFuncaoDLL(reinterpret_cast<void **>(&xECF_DownloadMF), "ECF_DownloadMF");
}

void TRURoECFSweda::AbrePortaSerialDLL()
{
    // Only a result of 1 counts as success; any other value is reported with its code.
    const int r = xECF_AbrePortaSerial();
    if (r != 1)
        throw ERURoECFErro(QStringLiteral("Erro: ") + QString::number(r) + QStringLiteral(" ao abrir a Porta com:\r\n")
                           + QStringLiteral("ECF_AbrePortaSerial"));
}

void TRURoECFSweda::operacaoDLL(const QString &arquivo, const QString &entrada, const std::function<void()> &chamadas,
                                bool ignoraErroReativar)
{
    // Loading comes first, so a missing library fails before the port is touched.
    CarregaDLL();
    ComBibliotecaDLL(
        *this,
        [this] {
            // The component closes its port so that the library can open it.
            SetAtivo(false);
            AbrePortaSerialDLL();
        },
        chamadas, [this] { xECF_FechaPortaSerial(); }, ignoraErroReativar);
    // Even when every call returned 1, a missing output file counts as failure.
    if (!QFile::exists(arquivo))
        throw ERURoECFErro(QStringLiteral("Erro na execução de ") + entrada + QStringLiteral(".\r\nArquivo: \"") + arquivo
                           + QStringLiteral("\" não gerado"));
}

void TRURoECFSweda::ComBibliotecaDLL(TRURoECFClass &ecf, const std::function<void()> &abre,
                                     const std::function<void()> &chamadas, const std::function<void()> &fecha,
                                     bool ignoraErroReativar)
{
    // Captured before abre runs, so the earlier state can be put back.
    const bool ativo = ecf.Ativo();
    // Always closes the library's port, then restores the state. With ignora set, a failure to
    // reactivate is swallowed.
    const auto devolve = [&](bool ignora) {
        fecha();
        try {
            ecf.SetAtivo(ativo);
        } catch (const std::exception &) {
            if (!ignora)
                throw;
        }
    };
    // The close also runs when abre itself failed partway.
    try {
        abre();
        chamadas();
    } catch (...) {
        // The error that stopped the library is the one to show.
        devolve(true);
        throw;
    }
    // On success, a reactivation failure propagates unless ignoraErroReativar is set.
    devolve(ignoraErroReativar);
}

void TRURoECFSweda::EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                                   const TRURoECFTiposDocumento &)
{
    // Mode "1" with dates as dd/MM/yy.
    operacaoDLL(nomeArquivo, QStringLiteral("ECF_DownloadMFD"), [&] {
        const int r = xECF_DownloadMFD(texto8(nomeArquivo).constData(), "1", texto8(dataBarras(dataInicial)).constData(),
                                       texto8(dataBarras(dataFinal)).constData(), "0");
        if (r != 1)
            throw ERURoECFErro(erroChamada(QStringLiteral("Erro ao executar ECF_DownloadMFD."), r));
    });
}

void TRURoECFSweda::EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                   const TRURoECFTiposDocumento &)
{
    // Mode "2" with COOs in 6 digits.
    operacaoDLL(nomeArquivo, QStringLiteral("ECF_DownloadMFD"), [&] {
        const int r = xECF_DownloadMFD(texto8(nomeArquivo).constData(), "2", texto8(DigitosECF(cooInicial, 6)).constData(),
                                       texto8(DigitosECF(cooFinal, 6)).constData(), "0");
        if (r != 1)
            throw ERURoECFErro(erroChamada(QStringLiteral("Erro ao executar ECF_DownloadMFD."), r));
    });
}

void TRURoECFSweda::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal, const QString &nomeArquivo,
                                   const TRURoECFTiposDocumento &, int)
{
    // MF.BIN goes in the output file's folder. It is removed before the download, so the next call
    // reads only this download's copy.
    const QString mf = QFileInfo(nomeArquivo).absolutePath() + QStringLiteral("/MF.BIN");
    operacaoDLL(nomeArquivo, QStringLiteral("ECF_DownloadMFD"), [&] {
        QFile::remove(mf);
        int r = xECF_DownloadMF(texto8(mf).constData());
        if (r != 1)
            throw ERURoECFErro(erroChamada(QStringLiteral("Erro ao executar xECFDownloadMF"), r));
        // Rebuilds the requested range from MF.BIN into nomeArquivo, with the dates as dd/MM/yy.
        r = xECF_ReproduzirMemoriaFiscalMFD("2", texto8(dataBarras(dataInicial)).constData(),
                                            texto8(dataBarras(dataFinal)).constData(), texto8(nomeArquivo).constData(),
                                            texto8(mf).constData());
        if (r != 1)
            throw ERURoECFErro(erroChamada(QStringLiteral("Erro ao executar ECF_DownloadMFD."), r));
    });
}

void TRURoECFSweda::ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                   const TRURoECFTiposDocumento &, int, int tipoContador)
{
    const QString mf = QFileInfo(nomeArquivo).absolutePath() + QStringLiteral("/MF.BIN");
    operacaoDLL(nomeArquivo, QStringLiteral("ECF_DownloadMFD"), [&] {
        // Counter kinds: 0 COO, 1 CRZ.
        if (tipoContador != 0 && tipoContador != 1)
            throw ERURoECFErro(QStringLiteral("Tipo de contador desconhecido, tipos válidos: CRZ, COO"));
        // CRZ goes in 4 digits and COO in 7, so COO 1234 is sent as 0001234.
        const int digitos = tipoContador == 1 ? 4 : 7;
        QFile::remove(mf);
        int r = xECF_DownloadMF(texto8(mf).constData());
        if (r != 1)
            throw ERURoECFErro(erroChamada(QStringLiteral("Erro ao executar xECFDownloadMF"), r));
        r = xECF_ReproduzirMemoriaFiscalMFD("2", texto8(DigitosECF(contInicial, digitos)).constData(),
                                            texto8(DigitosECF(contFinal, digitos)).constData(),
                                            texto8(nomeArquivo).constData(), texto8(mf).constData());
        if (r != 1)
            throw ERURoECFErro(erroChamada(QStringLiteral("Erro ao executar xECF_ReproduzirMemoriaFiscalMFD."), r));
    });
}

void TRURoECFSweda::ArquivoMF_Binario_DLL(const QString &nomeArquivo)
{
    operacaoDLL(
        nomeArquivo, QStringLiteral("ECF_DownloadMF"),
        [&] {
            // Logs the call before the library takes over the port.
            GravaLog(QStringLiteral("   xECF_DownloadMF"));
            // The whole path: the file is looked for there afterwards.
            const int r = xECF_DownloadMF(texto8(nomeArquivo).constData());
            // Success here still depends on the file existing afterwards, while a failure to
            // reactivate the component is ignored.
            if (r != 1)
                throw ERURoECFErro(erroChamada(QStringLiteral("Erro ao executar ECF_DownloadMF."), r));
        },
        true);
}
