/*
 * Updates one product's cost over a date range by calling the database function f_atualizar_custo.
 * The function's return code and message are shown in MemoRetorno. tbAtualizarClick checks the
 * product and a positive cost, confirms with a password, binds all six arguments, and reports any
 * database error without writing anything itself.
 */
#include "sales/pricing/TFormAtualCusto.h"

#include "core/ComponentesDiversos.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/ControleAcesso.h"

#include <QVariantList>

TFormAtualCusto *FormAtualCusto = nullptr;

namespace {

const int kAjudaAtualCusto = 0;

// The products the current company stocks and offers for sale, by their
// main packaging; the company is the session's whole number.
QString sqlProdutoAtualCusto(quint8 tipo)
{
    const QString juncao = QStringLiteral(" from pro join est on estprocod = procod and estempparcod = ") +
                           QString::number(CodigoEmpresa) +
                           QStringLiteral(" join uve on estprocod = uveprocod and estdispven = 'S' and uvetipo = 'P' "
                                          "join marcas on marcascod = promarcascod ");
    if (tipo == 1)
        return QStringLiteral("Select prodes as Descrição, uvedes as Embalagens, Proref as Referencia") + juncao +
               QStringLiteral("where procod = :0");
    return QStringLiteral("Select procod as Código,prodes as Descrição, uvedes as Embalagens, Proref as Referencia") +
           juncao + QStringLiteral("where prodes like :0 order by Descrição limit 100");
}

} // namespace

TFormAtualCusto::TFormAtualCusto(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormAtualCusto"));
    SetCaption(QStringLiteral("Atualizar Custo"));
    SetKeyPreview(true);
    resize(560, 400);

    ToolBar1 = kv::CriaTituloEBarra(this, QStringLiteral("ATUALIZAR CUSTO [v15.04.15.01]"), PanelTitulo);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    tbAtualizar = new TToolButton(ToolBar1, QStringLiteral("tbAtualizar"), QStringLiteral("&Atualizar Custo"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));

    auto *dados = new TPanel(this);
    dados->SetName(QStringLiteral("PanelDados"));
    dados->SetAlign(alClient);
    // The product picker gets its SQL from the builder above, chosen by the tipo it asks for.
    Produto = kv::CriaFiltroCodigo(dados, QStringLiteral("Pro"), QStringLiteral("Produto"), 8,
                                   [](QObject *, quint8 tipo, QString &sql) { sql = sqlProdutoAtualCusto(tipo); }, false);
    Produto.codigo->SetName(QStringLiteral("EditProCod"));
    kv::RotuloEm(dados, QStringLiteral("Valor"), 8, 40, 110);
    EditCusto = new TEdit(dados);
    EditCusto->SetName(QStringLiteral("EditCusto"));
    EditCusto->SetBounds(120, 38, 100, 22);
    kv::RotuloEm(dados, QStringLiteral("Data Inicial"), 8, 72, 110);
    Dtinicio = new TDateTimePicker(dados);
    Dtinicio->SetName(QStringLiteral("Dtinicio"));
    Dtinicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Dtinicio->SetBounds(120, 70, 110, 22);
    kv::RotuloEm(dados, QStringLiteral("Data Final"), 240, 72, 80);
    Dtfim = new TDateTimePicker(dados);
    Dtfim->SetName(QStringLiteral("Dtfim"));
    Dtfim->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Dtfim->SetBounds(320, 70, 110, 22);
    kv::RotuloEm(dados, QStringLiteral("Retorno"), 8, 104, 110);
    MemoRetorno = new TMemo(dados);
    MemoRetorno->SetName(QStringLiteral("MemoRetorno"));
    MemoRetorno->SetReadOnly(true);
    MemoRetorno->SetBounds(8, 122, 530, 180);

    // Both dates start at the server's current date, so the default period is a single day.
    const QDate hoje = DataHoraServidor().date();
    Dtinicio->SetDate(hoje);
    Dtfim->SetDate(hoje);

    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) { FormKeyDown(s, k, shift); };
    tbAtualizar->OnClick = [this](TObject *s) { tbAtualizarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(kAjudaAtualCusto); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    EditCusto->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, EditCusto->Text(), false, false); };
    // A cost typed for one product never goes to another.
    connect(Produto.codigo, &QLineEdit::textChanged, this, [this] { EditCusto->Clear(); });
}

TFormAtualCusto::~TFormAtualCusto()
{
    if (FormAtualCusto == this)
        FormAtualCusto = nullptr;
}

void TFormAtualCusto::FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift)
{
    if (Key == VK_F1)
        Application().HelpContext(kAjudaAtualCusto);
    else
        TFormBase::FormKeyDown(Sender, Key, Shift);
}

void TFormAtualCusto::tbAtualizarClick(TObject *)
{
    // A code made only of spaces counts as missing.
    if (Produto.codigo->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto que será atualizado."), 4);
        Produto.codigo->SetFocus();
        return;
    }
    kv::Decimal custo;
    // The text must parse and be above zero, so "0", "-5" and "abc" are all refused.
    if (!kv::LeNumeroDigitado(EditCusto->Text().trimmed(), &custo) || custo <= kv::Decimal(0)) {
        Mensagem(QStringLiteral("Informe um custo válido."), 4);
        EditCusto->SetFocus();
        return;
    }
    // Any answer other than 6 cancels before anything is sent.
    if (ConfirmaComSenha(QStringLiteral("Deseja realmente atualizar o custo do produto selecionado no período "
                                        "estipulado?")) != 6)
        return;
    Aguarde(2);
    // The memo is cleared first so a return from an earlier call cannot remain on screen.
    MemoRetorno->Clear();
    try {
        // Every value bound: a decimal comma can never split the cost into
        // two arguments.
        const QVariantList r =
            RetornaValor(QStringLiteral("select codigo,mens from f_atualizar_custo(:0,:1,:2,:3,:4,:5)"),
                         QVariantList{CodigoUsuario, CodigoEmpresa, Produto.codigo->Text().trimmed().toInt(),
                                      custo.round(4).toVariant(), Dtinicio->Date(), Dtfim->Date()})
                .toList();
        // A code above zero shows the function's own message; otherwise a fixed text is shown in
        // its place.
        MemoRetorno->SetText(r.value(0).toInt() > 0 ? r.value(1).toString()
                                                    : QStringLiteral("Erro - Sem mensagem de retorno"));
    } catch (const EAbort &) {
        // The wait notice is closed before an abort goes up to the caller.
        FechaAguarde();
        throw;
    } catch (const Exception &e) {
        FechaAguarde();
        Mensagem(e.Message(), 4);
        return;
    }
    FechaAguarde();
    Mensagem(QStringLiteral("Custo Atualizado."), 8);
}
