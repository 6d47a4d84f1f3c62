/*
 * Lets screens use the workstation's desktop: file and folder choices, printer choice, print
 * manager, desktop folder, last login, connection text and web or mail addresses. Folder and file
 * choices build a QFileDialog, run it through desktopEscolheNoDialogo, and hand a non-empty choice
 * to desktopEscreveEscolha. Printing and login calls go through kv function hooks; the printing
 * ones throw when nothing is registered. DescricaoConexao rewrites the three kv connection texts
 * on each call, so readers see the values of its last run.
 */
#include "core/RotinasDesktop.h"

#include "core/EscolhaPasta.h"
#include "core/GanchosImpressao.h"
#include "core/Privilegios.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/db/OdbcDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ModalScript.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QUrl>

namespace kv {

QString BaseConexao;
QString ServidorConexao;
QString PortaConexao;

std::function<void(const QUrl &)> AbreEnderecoHook;

void AbreArquivo(const QString &caminho)
{
    const QUrl url = QUrl::fromLocalFile(caminho);
    if (AbreEnderecoHook)
        AbreEnderecoHook(url);
    else
        QDesktopServices::openUrl(url);
}
std::function<EscolhaImpressora(const QString &)> MostraEscolhaImpressora;
std::function<void(const QString &, const QString &)> MostraGerenciadorImpressao;
std::function<QLineEdit *()> EditUsuarioLogin;

QString FiltroDialogo(const QString &filtro)
{
    const QStringList partes = filtro.split(u'|');
    QStringList filtros;
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2)
        filtros << partes[i] + QStringLiteral(" (") + QString(partes[i + 1]).replace(u';', u' ') + u')';
    return filtros.join(QStringLiteral(";;"));
}

} // namespace kv

namespace {

// A chosen folder or file goes where the edit keeps its value: the field of
// a data-aware edit, the text of any other.
void desktopEscreveEscolha(kv::EditBase *edit, const QString &valor)
{
    // A data-aware edit with no field bound falls back to setting its text.
    auto *dbEdit = dynamic_cast<TDBEdit *>(edit);
    if (dbEdit && dbEdit->Field())
        dbEdit->Field()->SetAsString(valor);
    else
        edit->SetText(valor);
    // Focus and window activation come after the write, so the user is back on the edit once the
    // modal dialog has closed.
    edit->SetFocus();
    if (QWidget *janela = edit->window())
        janela->activateWindow();
}

QString desktopEscolheNoDialogo(QFileDialog &dialogo)
{
    // Our own dialog, not the desktop's: it is modal through execModal, so
    // tests answer it like any other dialog.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    if (kv::execModal(dialogo) != QDialog::Accepted)
        return {};
    const QStringList escolhidos = dialogo.selectedFiles();
    // An accepted dialog with nothing selected gives an empty text, which callers treat like a
    // cancel.
    return escolhidos.isEmpty() ? QString() : escolhidos.first();
}

} // namespace

void EscolheDiretorio(kv::EditBase *edit)
{
    EscolhePasta(edit, QStringLiteral("Diretórios"));
}

void EscolhePasta(kv::EditBase *edit, const QString &titulo)
{
    // With no edit the dialog still opens, parentless, but the choice is discarded below.
    QFileDialog dialogo(edit ? edit->window() : nullptr, titulo);
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    const QString pasta = desktopEscolheNoDialogo(dialogo);
    if (!pasta.isEmpty() && edit)
        desktopEscreveEscolha(edit, pasta);
}

void EscolheArquivo(kv::EditBase *edit, const QString &filtro, const QString &titulo)
{
    QFileDialog dialogo(edit ? edit->window() : nullptr, titulo);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(kv::FiltroDialogo(filtro));
    // QFileInfo splits the current text into folder and name, so the dialog opens with that file
    // selected; an empty edit leaves the dialog's own start.
    if (edit && !edit->Text().isEmpty()) {
        const QFileInfo atual(edit->Text());
        dialogo.setDirectory(atual.absolutePath());
        dialogo.selectFile(atual.fileName());
    }
    const QString arquivo = desktopEscolheNoDialogo(dialogo);
    if (!arquivo.isEmpty() && edit)
        desktopEscreveEscolha(edit, arquivo);
}

QString EscolheArquivoAbrir(QWidget *pai, const QString &filtro, const QString &titulo, const QString &pasta)
{
    QFileDialog dialogo(pai, titulo);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilter(kv::FiltroDialogo(filtro));
    if (!pasta.isEmpty())
        dialogo.setDirectory(pasta);
    return desktopEscolheNoDialogo(dialogo);
}

QVariant EscolheImpressora(const QString &, const QString &mensagem)
{
    // Registration happens at start, so calling this earlier throws instead of silently returning
    // a cancel.
    if (!kv::MostraEscolhaImpressora)
        throw Exception(QStringLiteral("TFormImpressoras: not built yet"));
    const kv::EscolhaImpressora escolha = kv::MostraEscolhaImpressora(mensagem);
    if (!escolha.escolhida)
        return QVariant();
    // The two zeros only fill positions in the list layout the callers read.
    return QVariantList{escolha.porta, 0, 0, escolha.copias};
}

QString EscolhePortaImpressora()
{
    const QVariant escolha = EscolheImpressora(QString(), QString());
    // Element 0 of the list is the port; a null result (cancel) gives an empty text.
    return escolha.isNull() ? QString() : escolha.toList().value(0).toString();
}

void GerenciadorImpressao(const QString &relatorio, const QString &parametros)
{
    if (!kv::MostraGerenciadorImpressao)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("GerenciadorImpressao")));
    kv::MostraGerenciadorImpressao(relatorio, parametros);
}

QString PastaDesktop()
{
    Application().ProcessMessages();
    // The prints and exports that write "on the desktop" count on the folder
    // being there, as it always is on Windows; an XDG desktop may not exist
    // yet.
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // An empty location is returned as is, with no folder created.
    if (!pasta.isEmpty())
        QDir().mkpath(pasta);
    return pasta;
}

void GravaUltimoUsuario()
{
    // The edit is written only when the hook is set and returns a live edit, i.e. while the login
    // form exists.
    if (QLineEdit *edit = kv::EditUsuarioLogin ? kv::EditUsuarioLogin() : nullptr)
        edit->setText(LoginUsuario);
    GravaRegistro(QStringLiteral("usuario"), LoginUsuario);
    // Without a connection CodigoUsuario keeps its previous value.
    if (vuzov && vuzov->Connected())
        CodigoUsuario = FuncionarioUsuario().toInt();
}

QString DescricaoConexao()
{
    // With no database object the alias is empty. The globals are overwritten even when the data
    // source lacks these extras, which then gives " em " alone.
    const kv::OdbcDataSource fonte = kv::OdbcDataSource::read(vuzov ? vuzov->AliasName : QString());
    kv::BaseConexao = fonte.extra(QStringLiteral("Database"));
    kv::ServidorConexao = fonte.extra(QStringLiteral("Servername"));
    kv::PortaConexao = fonte.extra(QStringLiteral("Port"));
    QString texto = kv::BaseConexao + QStringLiteral(" em ") + kv::ServidorConexao;
    // Only the support login sees the port appended, as "<database> em <server> : <port>".
    if (kv::LoginSuporte())
        texto += QStringLiteral(" : ") + kv::PortaConexao;
    return texto;
}

void AbreURL(const QString &endereco, const QString &tipo)
{
    const QUrl url = tipo == QLatin1String("H")
                         ? QUrl(QStringLiteral("http://") + endereco)
                         : QUrl(QStringLiteral("mailto:") + endereco + QStringLiteral("?subject=&body="));
    if (kv::AbreEnderecoHook)
        kv::AbreEnderecoHook(url);
    else
        QDesktopServices::openUrl(url);
}
