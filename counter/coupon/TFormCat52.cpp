/*
 * Implements the CAT-52 dialog. When shown, both dates default to the server's current day and the
 * destination to the user's desktop. The generate button checks the folder and the period, then
 * downloads the printer's detail memory for the whole period once. It then walks the days from
 * first to last, asking the library for each day's records in a work file and copying that file
 * into the chosen folder. Days the library refused and days that could not be copied are gathered
 * in separate lists, reported in up to two messages, and then the dialog closes with mrOk.
 */
#include "counter/coupon/TFormCat52.h"

#include "core/EscolhaPasta.h"
#include "core/Mensagem.h"
#include "core/RotinasBematech.h"
#include "core/RotinasDesktop.h"
#include "core/SqlHelpers.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QFile>

#include <memory>

TFormCat52::TFormCat52(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormCat52"));
    SetCaption(QStringLiteral("Salvar Arquivo CAT-52"));
    SetKeyPreview(true);
    resize(430, 200);
    // The work folder lives under the system's temporary path. It is only created when files are
    // generated.
    PastaTrabalho = QDir(QDir::tempPath()).filePath(QStringLiteral("kelvora-cat52"));

    GroupBox1 = new TGroupBox(this, QStringLiteral("Geração de CAT52"));
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetBounds(8, 8, 414, 140);
    auto *rotulo = new TLabel(GroupBox1, QStringLiteral("Pasta Destino dos Arquivos"));
    rotulo->SetBounds(8, 20, 300, 16);
    EditArquivos = new TEdit(GroupBox1);
    EditArquivos->SetName(QStringLiteral("EditArquivos"));
    EditArquivos->SetBounds(8, 38, 366, 22);
    EditArquivos->SetReadOnly(true);
    bbRCA = new TBitBtn(GroupBox1);
    bbRCA->SetName(QStringLiteral("bbRCA"));
    bbRCA->SetBounds(378, 38, 26, 22);
    GroupBox2 = new TGroupBox(GroupBox1, QStringLiteral("Período"));
    GroupBox2->SetName(QStringLiteral("GroupBox2"));
    GroupBox2->SetBounds(8, 68, 270, 60);
    dtpDataIni = new TDateTimePicker(GroupBox2);
    dtpDataIni->SetName(QStringLiteral("dtpDataIni"));
    dtpDataIni->SetBounds(8, 24, 110, 22);
    auto *a = new TLabel(GroupBox2, QStringLiteral("a"));
    a->SetBounds(128, 27, 12, 16);
    dtpDataFim = new TDateTimePicker(GroupBox2);
    dtpDataFim->SetName(QStringLiteral("dtpDataFim"));
    dtpDataFim->SetBounds(148, 24, 110, 22);
    BitBtn7 = new TBitBtn(this, QStringLiteral("Gerar Arquivos"));
    BitBtn7->SetName(QStringLiteral("BitBtn7"));
    BitBtn7->SetBounds(190, 160, 120, 28);
    bbCancel = new TBitBtn(this, QStringLiteral("&Cancelar"));
    bbCancel->SetName(QStringLiteral("bbCancel"));
    bbCancel->SetBounds(318, 160, 104, 28);
    // Cancel closes the modal dialog through its modal result alone, with no handler of its own.
    bbCancel->SetModalResult(mrCancel);

    OnShow = [this](TObject *s) { FormShow(s); };
    bbRCA->OnClick = [this](TObject *s) { bbRCAClick(s); };
    BitBtn7->OnClick = [this](TObject *s) { BitBtn7Click(s); };
}

void TFormCat52::FormShow(TObject *)
{
    // The defaults come from the server's clock, so a wrong workstation clock does not shift the
    // proposed period.
    const QDate hoje = DataHoraServidor().date();
    dtpDataIni->SetDate(hoje);
    dtpDataFim->SetDate(hoje);
    EditArquivos->SetText(PastaDesktop());
}

void TFormCat52::bbRCAClick(TObject *)
{
    EscolhePasta(EditArquivos, QStringLiteral("Selecione uma pasta."));
}

QString TFormCat52::NomeArquivoDia(const QDate &dia)
{
    // Day and month are zero-padded, so every name has the same length and each day of the period
    // gets its own file.
    return QStringLiteral("CAT52_") + dia.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}

bool TFormCat52::BaixaMemoriaFiscal(const QString &arquivo)
{
    // Any earlier download is deleted first, so the memory read afterwards comes only from this
    // request.
    QFile::remove(arquivo);
    // Both dates go to the library as ddMMyyyy text. Success is judged by VerificaRetornoBematech
    // on the library's code.
    return VerificaRetornoBematech(kv::BibliotecaBematechConfigurada()->DownloadMFD(
        arquivo, QStringLiteral("1"), dtpDataIni->Date().toString(QStringLiteral("ddMMyyyy")),
        dtpDataFim->Date().toString(QStringLiteral("ddMMyyyy")), QStringLiteral("0")));
}

bool TFormCat52::GeraArquivoCAT52(const QString &memoria, const QDate &dia, const QString &pasta, int &retorno)
{
    const QString gerado = QDir(PastaTrabalho).filePath(QStringLiteral("cat52.txt"));
    // The previous day's output is deleted before each call. If the library reports success
    // without writing, the copy then fails and the day is listed as not copied, instead of copying
    // stale records.
    QFile::remove(gerado);
    retorno = kv::BibliotecaBematechConfigurada()->GeraRegistrosCAT52MFDEx(memoria, dia.toString(QStringLiteral("dd/MM/yyyy")),
                                                                         gerado);
    // A refused day returns true with the code left in retorno. The caller therefore lists it
    // under the library's codes, not under the folder.
    if (retorno != RetornoSucessoBematech)
        return true;
    const QString copia = QDir(pasta).filePath(NomeArquivoDia(dia));
    // QFile::copy does not overwrite an existing file, so an older copy is removed first. If that
    // removal fails, the copy fails and the day is reported.
    QFile::remove(copia);
    return QFile::copy(gerado, copia);
}

void TFormCat52::BitBtn7Click(TObject *)
{
    const QString pasta = EditArquivos->Text().trimmed();
    if (pasta.isEmpty()) {
        Mensagem(QStringLiteral("Informe a pasta dos Arquivos que serão gerados."), 4);
        return;
    }
    // A period that ends before it starts has no day: it is said, instead
    // of closing as if its files were made.
    if (dtpDataFim->Date() < dtpDataIni->Date()) {
        Mensagem(QStringLiteral("A data final do período é anterior à data inicial."), 4);
        return;
    }
    // mkpath also succeeds when the folder already exists, so the work folder is simply ensured on
    // every run.
    QDir().mkpath(PastaTrabalho);
    const QString memoria = QDir(PastaTrabalho).filePath(QStringLiteral("download.mfd"));
    if (!BaixaMemoriaFiscal(memoria)) {
        Mensagem(QStringLiteral("Não foi possível fazer o download do Arquivo MFD da memória da impressora."), 4);
        return;
    }
    // From the first day to the last, inclusive; a day the library refuses
    // is skipped and named with the library's code, never blamed on the
    // folder.
    const QDate inicio = dtpDataIni->Date();
    // daysTo counts the gap, so adding 1 includes the last day. The same start and end date gives
    // one day; a start on the 1st and an end on the 3rd give three.
    const qint64 dias = inicio.daysTo(dtpDataFim->Date()) + 1;
    QStringList naoCopiados, naoGerados;
    for (qint64 i = 0; i < dias; ++i) {
        const QDate dia = inicio.addDays(i);
        int retorno = RetornoSucessoBematech;
        // A failed copy is tested first. A refused day returns true and lands only in naoGerados,
        // as one line with the day, the library's text for the code, and the code itself.
        if (!GeraArquivoCAT52(memoria, dia, pasta, retorno))
            naoCopiados << NomeArquivoDia(dia);
        else if (retorno != RetornoSucessoBematech)
            naoGerados << QStringLiteral("%1: %2 (código %3)")
                              .arg(dia.toString(QStringLiteral("dd/MM/yyyy")), TextoRetornoBematech(retorno))
                              .arg(retorno);
    }
    if (!naoGerados.isEmpty())
        Mensagem(QStringLiteral("A biblioteca da impressora não gerou o arquivo CAT-52 destes dias:\r\n")
                     + naoGerados.join(QStringLiteral("\r\n")),
                 4);
    if (!naoCopiados.isEmpty())
        Mensagem(QStringLiteral("Não foi possível gravar na pasta ") + pasta + QStringLiteral(":\r\n")
                     + naoCopiados.join(QStringLiteral("\r\n")),
                 4);
    // The dialog closes as done even when days were listed above; the two messages are the only
    // report of them.
    SetModalResult(mrOk);
}

void MostraFormCat52()
{
    const auto dialogo = std::make_unique<TFormCat52>();
    dialogo->ShowModal();
}
