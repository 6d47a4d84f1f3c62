// The FiscNET memory files, written by the maker's library of the
// printer's brand: the driver binds the entry points, hands its serial
// port over to the library, calls it, checks its result and the file it
// should have written, and takes the port back as it was.

#include "ecf/fiscnet/TRURoECFFiscNET.h"

#include "core/PastaPrograma.h"
#include "ecf/base/ExcecoesECF.h"
#include "ecf/base/TextoECF.h"
#include "ecf/component/TRURoECF.h"
#include "platform/device/TRURoDevice.h"
#include "platform/util/ArquivoIni.h"
#include "platform/util/BibliotecaDinamica.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Produces the detail memory mirror, ATO COTEPE 17/04 files and binary memory files by calling a
// library chosen by Marca: one routine set for dataregis and termoprinter, one for elgin, and a
// pair of libraries for the rest, while mirrors for brands other than Elgin are read over the
// serial line instead. CarregaFuncoesDLL binds the routines into DLL once and keeps each loaded
// library. comPortaDaBiblioteca closes the driver's port while the library works and reopens it
// afterwards if it was open, and comPortaElgin wraps Elgin's own open and close around its steps.
// After each call, the result code and the existence of the expected file are checked, and a
// failure raises ERURoECFErro naming the routine.
const QString CRLF = QStringLiteral("\r\n");
const QString DLLDataRegis = QStringLiteral("DLLG2_Gerador.dll");
const QString DLLElgin = QStringLiteral("Elgin.dll");
const QString DLLLeitura = QStringLiteral("Leitura.dll");
const QString DLLATO17 = QStringLiteral("ATO17.dll");

// Paths reach the library as 8-bit text in the local file-name encoding, held by the returned
// QByteArray for the length of the call.
QByteArray arg(const QString &t) { return QFile::encodeName(t); }

// The folder part of a file name, with its separator.
QString pastaDe(const QString &arquivo) { return arquivo.left(arquivo.lastIndexOf(u'/') + 1); }

// Gives the routine's raw result in the message, for example "Cod.: -4".
QString cod(int r) { return QStringLiteral("Cod.: ") + QString::number(r); }

[[noreturn]] void erro(const QString &mensagem) { throw ERURoECFErro(mensagem); }

// Raises mensagem when the check fails; the message text is built whether or not it is needed.
void exige(bool ok, const QString &mensagem)
{
    if (!ok)
        erro(mensagem);
}

QString naoGerado(const QString &entrada, const QString &arquivo)
{
    return QStringLiteral("Erro na execução de ") + entrada + u'.' + CRLF + QStringLiteral("Arquivo: \"") + arquivo
           + QStringLiteral("\" não gerado");
}

QString naoGeradoPAF(const QString &arquivo)
{
    return QStringLiteral("Erro na execução de Gera_PAF.") + CRLF + QStringLiteral(": \"") + arquivo
           + QStringLiteral("\" não gerado");
}

} // namespace

// A brand counts here when it appears inside "dataregis|termoprinter". The test works on
// substrings and is case-sensitive, and an empty brand is ruled out first.
bool TRURoECFFiscNET::MarcaDataRegis() const
{
    return !Marca.isEmpty() && QStringLiteral("dataregis|termoprinter").contains(Marca);
}

// Only the exact lower-case brand counts.
bool TRURoECFFiscNET::MarcaElgin() const { return Marca == u"elgin"; }

QString TRURoECFFiscNET::DescricaoErroDLL(int codigo)
{
    static const char *const textos[] = {
        "Erro ao executar comando EmiteLeituraX.",
        "Erro ao executar comando EmiteLeituraMF.",
        "Erro ao executar comando EmiteLeituraFitaDetalhe.",
        "Comando Inexistente.",
        "Erro ao obter dados de impressão.",
        "Erro ao acessar o arquivo.",
        "Erro ao executar comando.Data inválida.",
        "Não existe redução executada na data informada.",
        "Modelo não permitido.",
        "Comando inválido.",
        "Biblioteca não foi encontrada.",
        "Sem Sinal de CTS.",
        "Nome do arquivo inválido",
        "Intervalo de data não permitido",
        "Caminho de origem não permitido.",
        "Caminho de destino não permitido.",
        "Erro Desconhecido.",
    };
    // Only codes -1 to -17 have a text: -1 gives the first entry and -17 the last. Zero, positive
    // and lower codes give empty text, so the messages that append it end bare.
    if (codigo > -1 || codigo < -17)
        return QString();
    return QString::fromUtf8(textos[-codigo - 1]);
}

void TRURoECFFiscNET::CarregaFuncoesDLL()
{
    TRURoECFFiscNETDLL &d = DLL;
    struct Rotina {
        void **slot;
        const char *nome;
        const QString *arquivo;
    };
    std::vector<Rotina> rotinas;
    // The routines bound depend on the brand at the time of the call.
    if (MarcaDataRegis()) {
        rotinas = {{reinterpret_cast<void **>(&d.Gera_AtoCotepe1704_Periodo_MFD), "Gera_AtoCotepe1704_Periodo_MFD",
                    &DLLDataRegis},
                   {reinterpret_cast<void **>(&d.Gera_AtoCotepe1704_Periodo_MF), "Gera_AtoCotepe1704_Periodo_MF",
                    &DLLDataRegis},
                   {reinterpret_cast<void **>(&d.Gera_PAF), "Gera_PAF", &DLLDataRegis}};
    } else if (MarcaElgin()) {
        rotinas = {{reinterpret_cast<void **>(&d.Elgin_AbrePortaSerial), "Elgin_AbrePortaSerial", &DLLElgin},
                   {reinterpret_cast<void **>(&d.Elgin_FechaPortaSerial), "Elgin_FechaPortaSerial", &DLLElgin},
                   {reinterpret_cast<void **>(&d.Elgin_DownloadMFD), "Elgin_DownloadMFD", &DLLElgin},
                   {reinterpret_cast<void **>(&d.Elgin_FormatoDadosMFD), "Elgin_FormatoDadosMFD", &DLLElgin},
                   {reinterpret_cast<void **>(&d.Elgin_LeMemoriasBinario), "Elgin_LeMemoriasBinario", &DLLElgin},
                   {reinterpret_cast<void **>(&d.Elgin_GeraArquivoATO17Binario), "Elgin_GeraArquivoATO17Binario",
                    &DLLElgin}};
    } else {
        rotinas = {{reinterpret_cast<void **>(&d.DLLReadLeMemorias), "DLLReadLeMemorias", &DLLLeitura},
                   {reinterpret_cast<void **>(&d.DLLATO17GeraArquivo), "DLLATO17GeraArquivo", &DLLATO17}};
    }
    for (const Rotina &r : rotinas) {
        // A routine already bound is skipped, so later calls load nothing again.
        if (*r.slot)
            continue;
        const QString falha = QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(r.nome)
                              + QStringLiteral(" de: ") + *r.arquivo;
        kv::BibliotecaDinamica *biblioteca = nullptr;
        // Libraries are reused by file name, so each library file is loaded once for all its
        // routines.
        for (auto &[nome, b] : d.Bibliotecas)
            if (nome == *r.arquivo)
                biblioteca = b.get();
        if (!biblioteca) {
            try {
                // Loaded from GetPathDLL() plus the file name; a load failure is reported with the
                // same message as a missing routine.
                auto nova = std::make_unique<kv::BibliotecaDinamica>(QString(), GetPathDLL() + *r.arquivo);
                biblioteca = nova.get();
                d.Bibliotecas.emplace_back(*r.arquivo, std::move(nova));
            } catch (const std::exception &) {
                erro(falha);
            }
        }
        *r.slot = biblioteca->Rotina(r.nome);
        if (!*r.slot)
            erro(falha);
    }
}

void TRURoECFFiscNET::comPortaDaBiblioteca(const std::function<void()> &trabalho)
{
    // The state before the call decides the reopening, so a port that was closed stays closed
    // afterwards.
    const bool ativo = Ativo();
    // Closing the port lets the library open it.
    Desativar();
    try {
        trabalho();
    } catch (...) {
        if (ativo) {
            try {
                Ativar();
            } catch (const std::exception &) {
                // The library's failure is the one to report.
            }
        }
        // A reopening that fails after the library's failure is ignored so that the first error is
        // raised; after success, a failed reopening is raised.
        throw;
    }
    if (ativo)
        Ativar();
}

void TRURoECFFiscNET::AbrePortaElgin(const QString &porta, const QString &pasta)
{
    if (!MarcaElgin())
        return;
    // Results -4 and -5 lead to writing the library's ELGIN.ini with the port and folders,
    // followed by one more try; any result other than 1 is raised.
    int r = DLL.Elgin_AbrePortaSerial();
    if (r == -4 || r == -5) {
        // The library reads its port from its settings file.
        kv::ArquivoIni ini((PathApp.isEmpty() ? kv::PastaPrograma() : PathApp) + QStringLiteral("ELGIN.ini"));
        ini.Carregar();
        ini.WriteString(QStringLiteral("Sistema"), QStringLiteral("Porta"), porta);
        ini.WriteString(QStringLiteral("Sistema"), QStringLiteral("Path"), pasta);
        ini.WriteString(QStringLiteral("Sistema"), QStringLiteral("PathRFD"), pasta);
        ini.WriteString(QStringLiteral("Sistema"), QStringLiteral("Gera_RFD_REDZ"), QStringLiteral("1"));
        ini.Gravar();
        r = DLL.Elgin_AbrePortaSerial();
    }
    if (r != 1)
        erro(QStringLiteral("Erro: ") + QString::number(r) + QStringLiteral(" ao abrir a Porta com:") + CRLF
             + QStringLiteral("Elgin_AbrePortaSerial()"));
}

namespace {

// The Elgin library's port, opened for the steps and closed after them,
// also when one fails.
void comPortaElgin(TRURoECFFiscNET &ecf, const QString &porta, const QString &pasta, const std::function<void()> &passos)
{
    // The port is closed after a failure too, and the failure is then raised.
    ecf.AbrePortaElgin(porta, pasta);
    try {
        passos();
    } catch (...) {
        ecf.DLL.Elgin_FechaPortaSerial();
        throw;
    }
    ecf.DLL.Elgin_FechaPortaSerial();
}

} // namespace

// ---- Mirror of the detail memory ----
void TRURoECFFiscNET::EspelhoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                     const QString &nomeArquivo, const TRURoECFTiposDocumento &documentos)
{
    // Brands other than Elgin read the mirror over the serial line. Through the component, the
    // component writes the file; otherwise the lines are joined with CRLF and written as Latin-1
    // over any existing file.
    if (!MarcaElgin()) {
        // Read over the serial line, the port never leaves the driver.
        if (TRURoECF *comp = TRURoECF::GetECFComponente(this)) {
            comp->LeituraMFDSerial(dataInicial, dataFinal, nomeArquivo, documentos);
        } else {
            QStringList linhas;
            LeituraMFDSerial(dataInicial, dataFinal, linhas, documentos);
            QFile f(nomeArquivo);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                erro(QStringLiteral("Não foi possível gravar o arquivo ") + nomeArquivo);
            f.write(linhas.join(QStringLiteral("\r\n")).toLatin1());
        }
        return;
    }
    // Elgin receives the dates as day, month and two-digit year.
    const QString ini = dataInicial.date().toString(QStringLiteral("ddMMyy"));
    const QString fim = dataFinal.date().toString(QStringLiteral("ddMMyy"));
    const QString porta = Device() ? Device()->Porta() : QString();
    const QString pasta = pastaDe(nomeArquivo);
    CarregaFuncoesDLL();
    comPortaDaBiblioteca([&] {
        comPortaElgin(*this, porta, pasta, [&] {
            // The download goes to a file named ".mfd" in the target's folder. It is removed first
            // so an old one cannot pass the existence check, and removed again after formatting.
            const QString m = pasta + QStringLiteral(".mfd");
            QFile::remove(m);
            // The "1" sent to both routines here goes with a date range, as "2" does with the COO
            // version; each result must be 1 and each file must exist.
            int r = DLL.Elgin_DownloadMFD(arg(m), "1", arg(ini), arg(fim), "");
            exige(r == 1, QStringLiteral("Erro ao executar Elgin_DownloadMFD.") + CRLF + cod(r));
            exige(QFile::exists(m), naoGerado(QStringLiteral("Elgin_DownloadMFD"), m));
            r = DLL.Elgin_FormatoDadosMFD(arg(m), arg(nomeArquivo), "0", "1", arg(ini), arg(fim), "");
            exige(r == 1, QStringLiteral("Erro ao executar Elgin_FormatoDadosMFD.") + CRLF + cod(r));
            exige(QFile::exists(nomeArquivo), naoGerado(QStringLiteral("Elgin_FormatoDadosMFD"), nomeArquivo));
            QFile::remove(m);
        });
    });
}

void TRURoECFFiscNET::EspelhoMFD_DLL(int cooInicial, int cooFinal, const QString &nomeArquivo,
                                     const TRURoECFTiposDocumento &documentos)
{
    if (!MarcaElgin()) {
        if (TRURoECF *comp = TRURoECF::GetECFComponente(this)) {
            comp->LeituraMFDSerial(cooInicial, cooFinal, nomeArquivo, documentos);
        } else {
            QStringList linhas;
            LeituraMFDSerial(cooInicial, cooFinal, linhas, documentos);
            QFile f(nomeArquivo);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                erro(QStringLiteral("Não foi possível gravar o arquivo ") + nomeArquivo);
            f.write(linhas.join(QStringLiteral("\r\n")).toLatin1());
        }
        return;
    }
    // COOs go six digits wide, so 42 becomes "000042".
    const QString ini = QString::number(cooInicial).rightJustified(6, u'0');
    const QString fim = QString::number(cooFinal).rightJustified(6, u'0');
    const QString porta = Device() ? Device()->Porta() : QString();
    const QString pasta = pastaDe(nomeArquivo);
    bool ok = false;
    // A current user that is not a whole number is sent as 1.
    int n = UsuarioAtual().toInt(&ok);
    const QString usuario = QString::number(ok ? n : 1);
    CarregaFuncoesDLL();
    comPortaDaBiblioteca([&] {
        comPortaElgin(*this, porta, pasta, [&] {
            const QString m = pasta + QStringLiteral(".mfd");
            QFile::remove(m);
            int r = DLL.Elgin_DownloadMFD(arg(m), "2", arg(ini), arg(fim), arg(usuario));
            exige(r == 1, QStringLiteral("Erro ao executar Elgin_DownloadMFD.") + CRLF + cod(r));
            exige(QFile::exists(m), naoGerado(QStringLiteral("Elgin_DownloadMFD"), m));
            r = DLL.Elgin_FormatoDadosMFD(arg(m), arg(nomeArquivo), "0", "2", arg(ini), arg(fim), arg(usuario));
            exige(r == 1, QStringLiteral("Erro ao executar Elgin_FormatoDadosMFD.") + CRLF + cod(r));
            exige(QFile::exists(nomeArquivo), naoGerado(QStringLiteral("Elgin_FormatoDadosMFD"), nomeArquivo));
            QFile::remove(m);
        });
    });
}

// ---- ATO COTEPE 17/04 files ----
void TRURoECFFiscNET::arquivoMFD(const QString &inicio, const QString &fim, const QString &nomeArquivo,
                                 int finalidade, bool porCOO, const QDate &dataInicial)
{
    const QString serie = NumSerie();
    const QString modelo = SubModeloECF();
    const QString porta = Device() ? Device()->Porta() : QString();
    bool ok = false;
    const int n = UsuarioAtual().toInt(&ok);
    const QString usuario = QString::number(ok ? n : 1);
    CarregaFuncoesDLL();
    // tdm holds for finalidade 2, or for 6 by date. finalidade 0 gives MF, so 6 by COO gives MFD.
    const bool tdm = finalidade == 2 || (!porCOO && finalidade == 6);
    const QString tipo = finalidade == 0 ? QStringLiteral("MF") : tdm ? QStringLiteral("TDM") : QStringLiteral("MFD");
    const QString pasta = pastaDe(nomeArquivo);
    // A copy, so a daily name appended below never changes the caller's text.
    QString f = nomeArquivo;
    comPortaDaBiblioteca([&] {
        if (MarcaDataRegis()) {
            // By COO, DataRegis uses Gera_PAF, which succeeds with 0 like its other routines.
            if (porCOO) {
                const int r = DLL.Gera_PAF(arg(porta), arg(modelo), arg(f), arg(inicio), arg(fim));
                exige(r == 0, QStringLiteral("Erro ao executar Gera_PAF.") + CRLF + cod(r) + QStringLiteral(" - ")
                                  + DescricaoErroDLL(r));
                exige(QFile::exists(f), naoGeradoPAF(f));
                return;
            }
            // With finalidade 6 and a name that is only a folder, the daily file name built from
            // the serial and the first date is appended.
            if (finalidade == 6 && QFileInfo(f).fileName().trimmed().isEmpty())
                f += NomeArquivoMFDDiario(serie, dataInicial);
            const auto gera = finalidade == 0 ? DLL.Gera_AtoCotepe1704_Periodo_MF : DLL.Gera_AtoCotepe1704_Periodo_MFD;
            const int r = gera(arg(porta), arg(modelo), arg(f), arg(inicio), arg(fim));
            exige(r == 0, QStringLiteral("Erro ao executar Gera_AtoCotepe1704_Periodo_MFD.") + CRLF + cod(r)
                              + QStringLiteral(" - ") + DescricaoErroDLL(r));
            exige(QFile::exists(f), naoGerado(QStringLiteral("Gera_AtoCotepe1704_Periodo_MFD"), f));
        } else if (MarcaElgin()) {
            comPortaElgin(*this, porta, pasta, [&] {
                // Elgin reads the memories into Memoria.tdm in the target folder and builds the
                // file from it, with 'C' for a COO range and 'D' for dates; Elgin routines succeed
                // with 1.
                const QString b = pasta + QStringLiteral("Memoria.tdm");
                int r = DLL.Elgin_LeMemoriasBinario(arg(b), arg(serie), 1);
                exige(r == 1, QStringLiteral("Erro ao executar Elgin_LeMemoriasBinario.") + CRLF + cod(r));
                exige(QFile::exists(b), QStringLiteral("Erro na execução de Elgin_LeMemoriasBinario.") + CRLF
                                            + QStringLiteral("Arquivo binário não gerado!"));
                r = DLL.Elgin_GeraArquivoATO17Binario(arg(b), arg(f), arg(inicio), arg(fim), porCOO ? 'C' : 'D',
                                                      arg(usuario), arg(tipo));
                exige(r == 1, QStringLiteral("Erro ao executar Elgin_GeraArquivoATO17Binario.") + CRLF + cod(r));
            });
        } else {
            // Other brands read into RURo.TDM, checked by result 0 only, and mark the range with
            // 'C' or 'M'.
            const QString t = pasta + QStringLiteral("RURo.TDM");
            QFile::remove(f);
            int r = DLL.DLLReadLeMemorias(arg(porta), arg(t), arg(serie), '1');
            exige(r == 0, QStringLiteral("Erro ao executar DLLReadLeMemorias.") + CRLF + cod(r) + QStringLiteral(" - ")
                              + DescricaoErroDLL(r));
            r = DLL.DLLATO17GeraArquivo(arg(t), arg(f), arg(inicio), arg(fim), porCOO ? 'C' : 'M', "1", arg(tipo));
            exige(r == 0, QStringLiteral("Erro ao executar DLLATO17GeraArquivo.") + CRLF + cod(r) + QStringLiteral(" - ")
                              + DescricaoErroDLL(r));
        }
    });
}

void TRURoECFFiscNET::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                     const QString &nomeArquivo, const TRURoECFTiposDocumento &, int finalidade)
{
    // DataRegis takes dates as dd/MM/yyyy and the rest as yyyyMMdd.
    const QString formato = MarcaDataRegis() ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("yyyyMMdd");
    arquivoMFD(dataInicial.date().toString(formato), dataFinal.date().toString(formato), nomeArquivo, finalidade,
               false, dataInicial.date());
}

void TRURoECFFiscNET::ArquivoMFD_DLL(int contInicial, int contFinal, const QString &nomeArquivo,
                                     const TRURoECFTiposDocumento &, int finalidade, int)
{
    // Counters go six digits wide, so 7 becomes "000007"; no date is passed, so the daily name is
    // never built.
    arquivoMFD(QString::number(contInicial).rightJustified(6, u'0'), QString::number(contFinal).rightJustified(6, u'0'),
               nomeArquivo, finalidade, true, QDate());
}

// ---- Binary memories ----
void TRURoECFFiscNET::arquivoBinario(const QString &temporario, const QString &nomeArquivo, const QString &inicial,
                                     const QString &final_)
{
    const QString serie = NumSerie();
    const QString modelo = SubModeloECF();
    const QString porta = Device() ? Device()->Porta() : QString();
    const QString pasta = pastaDe(nomeArquivo);
    // Both files are removed first, so any file found afterwards comes from this call.
    QFile::remove(temporario);
    QFile::remove(nomeArquivo);
    CarregaFuncoesDLL();
    // The library's file onto the caller's, also after a failure.
    const auto copia = [&] {
        // No copy is made when the temporary file is the target itself, compared ignoring case, or
        // when the library wrote nothing.
        if (temporario.compare(nomeArquivo, Qt::CaseInsensitive) == 0 || !QFile::exists(temporario))
            return;
        QFile::remove(nomeArquivo);
        QFile::copy(temporario, nomeArquivo);
    };
    try {
        comPortaDaBiblioteca([&] {
            if (MarcaDataRegis()) {
                const int r = DLL.Gera_PAF(arg(porta), arg(modelo), arg(temporario), arg(inicial), arg(final_));
                exige(r == 0, QStringLiteral("Erro ao executar Gera_PAF.") + CRLF + cod(r) + QStringLiteral(" - ")
                                  + DescricaoErroDLL(r));
                exige(QFile::exists(temporario), naoGeradoPAF(temporario));
            } else if (MarcaElgin()) {
                comPortaElgin(*this, porta, pasta, [&] {
                    const int r = DLL.Elgin_LeMemoriasBinario(arg(temporario), arg(serie), 1);
                    exige(r == 1, QStringLiteral("Erro ao executar Elgin_LeMemoriasBinario.") + CRLF + cod(r));
                    exige(QFile::exists(temporario), QStringLiteral("Erro na execução de Elgin_LeMemoriasBinario.")
                                                         + CRLF + QStringLiteral("Arquivo binário não gerado!"));
                });
            } else {
                const int r = DLL.DLLReadLeMemorias(arg(porta), arg(temporario), arg(serie), '1');
                exige(r == 0, QStringLiteral("Erro ao executar DLLReadLeMemorias.") + CRLF + cod(r)
                                  + QStringLiteral(" - ") + DescricaoErroDLL(r));
            }
        });
    } catch (...) {
        // A partial file the library left is still handed to the caller before the failure is
        // raised.
        copia();
        throw;
    }
    copia();
}

void TRURoECFFiscNET::ArquivoMF_Binario_DLL(const QString &nomeArquivo)
{
    // Reads the whole range, 000001 to 999999, through RURoMF.MF in the target's folder.
    arquivoBinario(pastaDe(nomeArquivo) + QStringLiteral("RURoMF.MF"), nomeArquivo, QStringLiteral("000001"),
                   QStringLiteral("999999"));
}

void TRURoECFFiscNET::ArquivoMFD_Binario_DLL(int, const QString &nomeArquivo, const QString &inicial,
                                             const QString &final_)
{
    // The first argument is ignored; the range goes through RURoMFD.MFD.
    arquivoBinario(pastaDe(nomeArquivo) + QStringLiteral("RURoMFD.MFD"), nomeArquivo, inicial, final_);
}
