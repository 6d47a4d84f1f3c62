/*
 * Modal picture chooser for a product: Buscar picks an existing JPEG, Limpar empties the choice
 * and Salvar copies the chosen file elsewhere. All three go through MostrarCaminho, which keeps
 * m_caminho, the frame and the button states in step. OK sets Confirmado before closing. Cancel
 * and Esc close with it left false, so the caller can tell a kept choice from an abandoned one.
 */
#include "registers/TFormSelecionarImagem.h"

#include "core/RotinasDesktop.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "registers/TFrameImgPro.h"

#include <QFile>
#include <QFileDialog>

namespace {

// Returns the chosen path, or an empty string when the dialog is not accepted or nothing is
// selected; open mode accepts only a file that exists.
QString escolheArquivo(QWidget *pai, QFileDialog::AcceptMode modo, const QString &filtro)
{
    QFileDialog dialogo(pai);
    dialogo.setAcceptMode(modo);
    dialogo.setFileMode(modo == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!filtro.isEmpty())
        dialogo.setNameFilter(filtro);
    if (kv::execModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return QString();
    return dialogo.selectedFiles().first();
}

// Buttons share one row at y 262 and are 76 wide; the callers space them 80 apart, from x 10 to
// 330.
TBitBtn *botao(QWidget *pai, const char *nome, const char *legenda, int x)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QString::fromUtf8(legenda));
    b->SetBounds(x, 262, 76, 26);
    return b;
}

} // namespace

TFormSelecionarImagem::TFormSelecionarImagem(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormSelecionarImagem"));
    SetCaption(QStringLiteral("Selecionar Imagem"));
    // Key preview lets the form see Esc before the focused control does.
    SetKeyPreview(true);
    resize(420, 300);
    FrameImgPro1 = new TFrameImgPro(this);
    FrameImgPro1->setObjectName(QStringLiteral("FrameImgPro1"));
    FrameImgPro1->setGeometry(10, 10, 400, 240);
    bbBuscar = botao(this, "bbBuscar", "&Buscar", 10);
    bbLimpar = botao(this, "bbLimpar", "&Limpar", 90);
    bbSalvarComo = botao(this, "bbSalvarComo", "&Salvar", 170);
    bbOk = botao(this, "bbOk", "&OK", 250);
    bbCancelar = botao(this, "bbCancelar", "&Cancelar", 330);
    bbLimpar->SetEnabled(false);
    bbSalvarComo->SetEnabled(false);

    bbBuscar->OnClick = [this](TObject *s) { bbBuscarClick(s); };
    bbLimpar->OnClick = [this](TObject *s) { bbLimparClick(s); };
    bbSalvarComo->OnClick = [this](TObject *s) { bbSalvarComoClick(s); };
    bbOk->OnClick = [this](TObject *s) { bbOkClick(s); };
    bbCancelar->OnClick = [this](TObject *s) { bbCancelarClick(s); };
    OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) {
        if (tecla == VK_ESCAPE)
            Close();
    };
}

TFormSelecionarImagem::~TFormSelecionarImagem() = default;

void TFormSelecionarImagem::MostrarCaminho(const QString &caminho)
{
    m_caminho = caminho;
    FrameImgPro1->CarregarImagem(caminho);
    // An empty path, as from Limpar, disables both buttons, since there is nothing to clear or
    // copy.
    bbSalvarComo->SetEnabled(!caminho.isEmpty());
    bbLimpar->SetEnabled(!caminho.isEmpty());
}

void TFormSelecionarImagem::bbBuscarClick(TObject *)
{
    const QString arquivo = escolheArquivo(
        this, QFileDialog::AcceptOpen,
        kv::FiltroDialogo(QStringLiteral("JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg")));
    if (!arquivo.isEmpty())
        MostrarCaminho(arquivo);
}

void TFormSelecionarImagem::bbLimparClick(TObject *)
{
    MostrarCaminho(QString());
}

void TFormSelecionarImagem::bbSalvarComoClick(TObject *)
{
    // The copy source is the path last shown, which is why the button is enabled only while that
    // path is not empty.
    const QString destino = escolheArquivo(this, QFileDialog::AcceptSave, QString());
    // An existing file is never overwritten.
    if (!destino.isEmpty() && !QFile::exists(destino))
        QFile::copy(m_caminho, destino);
}

void TFormSelecionarImagem::bbOkClick(TObject *)
{
    Confirmado = true;
    Close();
}

void TFormSelecionarImagem::bbCancelarClick(TObject *)
{
    Close();
}
