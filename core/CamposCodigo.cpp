/*
 * Implements the code-field routines. Handlers wired to a code edit's enter, change and key
 * events; fillers that copy a search result's row into controls; the product-and-packaging check
 * of order screens; and the replacement of a typed product reference by its code. They share the
 * program-wide CodigoLembrado and LembrarCodigo. SaiCampoCodigo and GuardaCampo record a code only
 * while LembrarCodigo is set, then clear it. The fillers empty CodigoLembrado, so the next exit
 * sees the code as changed. The helpers in camposcodigo pick behaviour from the control's concrete
 * type through dynamic_cast.
 */
#include "core/CamposCodigo.h"

#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TextoControles.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>

namespace camposcodigo {

bool editando(const TDataSet *ds)
{
    // A null dataset counts as not editing.
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool somenteLeitura(const QWidget *edit)
{
    // A control that is neither a TDBEdit nor an EditBase counts as read-only, so EspacoBusca
    // never opens a search from it.
    if (auto *db = dynamic_cast<const TDBEdit *>(edit))
        return db->ReadOnly();
    if (auto *e = dynamic_cast<const kv::EditBase *>(edit))
        return e->ReadOnly();
    return true;
}

void disparaOnChange(QWidget *controle)
{
    // Only the first matching kind's handler runs; a control of none of the three kinds, or one
    // with no handler set, gets nothing.
    if (auto *e = dynamic_cast<kv::EditBase *>(controle); e && e->OnChange)
        e->OnChange(controle);
    else if (auto *m = dynamic_cast<kv::MemoBase *>(controle); m && m->OnChange)
        m->OnChange(controle);
    else if (auto *c = dynamic_cast<kv::ComboBase *>(controle); c && c->OnChange)
        c->OnChange(controle);
}

bool habilitado(const QWidget *controle)
{
    return controle && controle->isEnabled();
}

QString campoDaPosicao(const QStringList &campos, int i)
{
    // A single name serves every control; otherwise control i takes name i. Example: {"A"} with 3
    // controls gives A, A, A; {"A","B"} with 3 controls gives the third an empty name.
    return campos.size() == 1 ? campos.first() : campos.value(i);
}

// Which controls' OnChange copia runs: every one, only the first, or none.
enum class Disparo { Todos, Primeiro, Nenhum };

// Copies the fields into the controls and forgets the remembered code, so
// that leaving the field validates what was copied.
void copia(TDataSource *fonte, const QList<QWidget *> &controles, const QStringList &campos, Disparo disparo)
{
    TDataSet *ds = fonte->DataSet();
    for (int i = 0; i < controles.size(); ++i) {
        kv::DefineTextoControle(controles[i], ds->FieldByName(campoDaPosicao(campos, i))->Text());
        // With the remembered code emptied, the exit's comparison cannot match, so the copied code
        // is validated when the user leaves the field.
        CodigoLembrado.clear();
        // Example: Primeiro with three controls runs only controls[0]'s OnChange.
        if (disparo == Disparo::Todos || (disparo == Disparo::Primeiro && i == 0))
            disparaOnChange(controles[i]);
    }
}

// Expects a non-empty list; every caller checks this first.
void enterEFoco(const QList<QWidget *> &controles, bool semEnter)
{
    QWidget *ultimo = controles.last();
    if (!semEnter)
        if (auto *c = dynamic_cast<TWinControl *>(ultimo); c && c->OnKeyPress) {
            QChar enter(13);
            c->OnKeyPress(ultimo, enter);
        }
    auto *w = dynamic_cast<TWinControl *>(ultimo);
    if (w && ultimo->isEnabled() && ultimo->isVisible())
        w->SetFocus();
    else
        kv::FocaSePossivel(controles.first());
}

bool ehInteiro(const QString &texto)
{
    bool ok = false;
    // Example: "007" is an integer, while "12a" and the empty text are not.
    texto.toInt(&ok);
    return ok;
}

int produtoDaReferencia(const QString &referencia, int fornecedor, int empresa)
{
    QString sql;
    // With a supplier, only products listed for that supplier and company in fpe or fae count. The
    // two numbers are formatted into the text, while the reference goes in as parameter :0.
    if (fornecedor > 0)
        sql = QStringLiteral("Select procod from pro join (select fpeprocod from fpe where fpeforparcod=%1"
                             " and fpeempparcod=%2 union select faeprocod from fae where faeforparcod=%1"
                             " and faeempparcod=%2) as produto on proref = :0 and produto.fpeprocod=procod")
                  .arg(fornecedor)
                  .arg(empresa);
    else
        sql = QStringLiteral("Select procod from pro where proref = :0");
    // No row, or a value that does not convert, gives 0, which trocaReferencia treats as not
    // found.
    return RetornaValor(sql, referencia).toInt();
}

// A reference becomes its product's code; a number that is no reference
// stays, taken as a code itself.
void trocaReferencia(const QString &texto, int fornecedor, int empresa, const std::function<void(int)> &poeCodigo,
                     const std::function<void()> &limpa)
{
    // An empty text triggers no lookup and no message.
    if (texto.isEmpty())
        return;
    // Example: reference "ABC" of product 42 becomes 42; "123" that is no reference stays as
    // typed; "XYZ" that is unknown shows the message and is cleared.
    if (const int codigo = produtoDaReferencia(texto, fornecedor, empresa); codigo > 0) {
        poeCodigo(codigo);
    } else if (!ehInteiro(texto)) {
        Mensagem(QStringLiteral("Refência não cadastrada."), 4);
        limpa();
    }
}

} // namespace camposcodigo

using namespace camposcodigo;

void SaiCampoCodigo(QWidget *edit, const QList<QWidget *> &dependentes)
{
    // SaiCampo runs on every call; only the remembering part waits for LembrarCodigo.
    SaiCampo(edit);
    if (!LembrarCodigo)
        return;
    const QString codigo = kv::TextoControle(edit);
    // Storing the code without leading zeros lets the exit, which compares TiraZerosEsquerda of
    // the text, treat "007" and "7" as the same code.
    CodigoLembrado = TiraZerosEsquerda(codigo);
    if (!dependentes.isEmpty() && dependentes.first())
        GuardaTextos(kv::Edits(dependentes), codigo.isEmpty() ? QStringLiteral("l") : QStringLiteral("r"));
    // Disarmed here until the exit handler sets LembrarCodigo again, so later enters do not
    // overwrite the recorded code.
    LembrarCodigo = false;
}

void GuardaCampo(TField *campo)
{
    if (!LembrarCodigo)
        return;
    // Unlike SaiCampoCodigo, the field's text is kept as it is, leading zeros included.
    CodigoLembrado = campo->Text();
    LembrarCodigo = false;
}

void LimpaCodigo(TField *campo)
{
    CodigoLembrado.clear();
    campo->FocusControl();
}

void VerificaCodigoAlterado(QWidget *edit, const QList<QWidget *> &dependentes)
{
    if (auto *db = dynamic_cast<TDBEdit *>(edit)) {
        // Only typing changes the code: the record showing its own value
        // leaves the descriptions alone.
        const QString valor = db->Field() ? db->Field()->Text() : QString();
        // Example: field value 7 with text "007" clears nothing. A control that is not a TDBEdit
        // always goes on to the check below.
        if (TiraZerosEsquerda(valor) == TiraZerosEsquerda(db->Text()))
            return;
    }
    // An empty first dependent means the descriptions count as already cleared.
    if (dependentes.isEmpty() || kv::TextoControle(dependentes.first()).isEmpty())
        return;
    kv::EsvaziaControles(dependentes);
}

void EspacoBusca(QWidget *edit, QChar &key, TDataSet *dataSet, TControl *botao)
{
    if (key != u' ')
        return;
    // The key is nulled even when no search opens, so a space is never typed into a code.
    key = QChar();
    bool abre;
    if (auto *db = dynamic_cast<TDBEdit *>(edit)) {
        // An explicit dataset takes precedence; otherwise the edit's own data source's dataset is
        // used, or none.
        TDataSet *ds = dataSet ? dataSet : db->DataSource() ? db->DataSource()->DataSet() : nullptr;
        abre = !db->ReadOnly() && editando(ds);
    } else {
        abre = !somenteLeitura(edit);
    }
    // A null button, or one without OnClick, makes Space do nothing at all.
    if (abre && botao && botao->OnClick)
        botao->OnClick(botao->Widget());
}

void PreencheDaBusca(TDataSource *fonte, const QList<QWidget *> &controles, bool semEnter, const QStringList &campos)
{
    // A disabled first control means nothing is copied and the focus stays where it is.
    if (controles.isEmpty() || !habilitado(controles.first()))
        return;
    copia(fonte, controles, campos, Disparo::Todos);
    enterEFoco(controles, semEnter);
}

void PreencheEAvanca(TDataSource *fonte, const QList<QWidget *> &controles, bool semEnter, const QStringList &campos)
{
    if (controles.isEmpty() || !habilitado(controles.first()))
        return;
    copia(fonte, controles, campos, Disparo::Nenhum);
    enterEFoco(controles, semEnter);
    // Moves on from the form that holds the first control.
    if (TForm *form = kv::formOf(controles.first()))
        form->SelectNext();
}

void CopiaCamposBusca(TDataSource *fonte, const QList<QWidget *> &controles, const QStringList &campos)
{
    // Unlike the other fillers, this one does not check whether the control is enabled and sends
    // no Enter.
    if (controles.isEmpty())
        return;
    copia(fonte, controles, campos, Disparo::Primeiro);
    kv::FocaSePossivel(controles.first());
}

bool ValidaProdutoEmbalagem(QWidget *produto, QWidget *embalagem, TControl *botaoModo, const QString &sqlBusca,
                            const QList<QWidget *> &descricoes, int livro)
{
    // While a search is open, nothing is read or changed and false is returned.
    if (PesquisaAberta)
        return false;
    const QString textoProduto = kv::TextoControle(produto);
    // An empty product clears the packaging and the descriptions and arms LembrarCodigo for the
    // next entry.
    if (textoProduto.isEmpty()) {
        kv::DefineTextoControle(embalagem, QString());
        kv::EsvaziaControles(descricoes);
        LembrarCodigo = true;
        return false;
    }
    const QString textoEmbalagem = kv::TextoControle(embalagem);
    // With a packaging already typed, only the description is refreshed, from the typed packaging
    // and product. True is returned even when no row matches.
    if (!textoEmbalagem.isEmpty()) {
        const QString descricao =
            RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) from pro "
                                        "join seg on segcod=prosegcod join marcas on marcascod=promarcascod "
                                        "join sseg on ssegcod=:0 where procod=:1"),
                         QVariantList{textoEmbalagem, textoProduto})
                .toString();
        if (!descricoes.isEmpty())
            kv::DefineTextoControle(descricoes.first(), descricao);
        return true;
    }

    // The mode comes from the button's caption: "Pro." is a code, "Ref." is a reference, and
    // anything else, including having no button, is a barcode.
    auto *botao = botaoModo ? qobject_cast<QAbstractButton *>(botaoModo->Widget()) : nullptr;
    const QString legenda = botao ? botao->text() : QString();
    QString condicao;
    QString prefixo;
    QVariant parametros = textoProduto;
    if (legenda == QLatin1String("Pro.")) {
        condicao = QStringLiteral("procod=:0");
    } else if (legenda == QLatin1String("Ref.")) {
        condicao = QStringLiteral("proref = Cast(:0 as VarChar(254)) ");
    } else {
        // The typed barcode goes in as a parameter, never into the text:
        // it is the user's, and its leading zeros count.
        condicao = QStringLiteral("uve_cod_barras= Cast(:0 as VarChar(254)) ");
        prefixo = QStringLiteral("u.uve_cod_barras= Cast(:0 as VarChar(254)) and ");
        // In barcode mode the parameter is used twice: once in the count subquery and once in the
        // main condition.
        parametros = QVariantList{textoProduto, textoProduto};
    }
    const QString empresa = QString::number(CodigoEmpresa);
    // With a price book, only products the book marks with tp_disp 'S' pass the join.
    const QString juncaoLivro =
        livro > 0 ? QStringLiteral("join tabelas_preco on tp_lp_codigo=") + QString::number(livro)
                        + QStringLiteral(" and tp_pro_codigo=estprocod and tp_disp = 'S' ")
                  : QString();
    // The single row holds, in columns 0 to 4: the product description, a packaging code, that
    // packaging's description, the number of sellable packagings (for a barcode, only those with
    // that barcode), and the product code.
    const QString sql =
        QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)),ssegcod,ssegdes,"
                       "(select cast(count(u.uvessegcod) as integer) from uve as u where u.uveestprocod=procod and ")
        + prefixo
        + QStringLiteral("u.uveestempparcod=uveestempparcod and u.uvecom='S') as qtde,procod from pro "
                         "join seg on segcod=prosegcod join marcas on marcascod=promarcascod "
                         "join uve on procod=uveestprocod and uveestempparcod=")
        + empresa
        + QStringLiteral(" and uvecom='S' join est on estprocod=uveestprocod and estempparcod=uveestempparcod "
                         "and estdispven='S' ")
        + juncaoLivro + QStringLiteral("join sseg on ssegcod=uvessegcod where ") + condicao
        + QStringLiteral(" limit 1;");
    // A product code that is no number, or none the code column can hold,
    // finds nothing (rather than a conversion error of the server).
    bool numero = true;
    // Only code mode checks that the text is an integer; references and barcodes always reach the
    // server.
    if (legenda == QLatin1String("Pro."))
        textoProduto.toInt(&numero);
    const QVariantList linha = numero ? RetornaValor(sql, parametros).toList() : QVariantList();
    // An empty row gives product 0, which sends the user to the product search.
    const int codigoProduto = linha.value(4).toInt();
    if (codigoProduto == 0)
        return Localiza(nullptr, {produto, embalagem}, descricoes, sqlBusca, true, true, true);

    kv::DefineTextoControle(produto, QString::number(codigoProduto));
    QWidget *descricao = descricoes.value(0);
    if (descricao)
        kv::DefineTextoControle(descricao, linha.value(0).toString());
    // Exactly one packaging fills the packaging field and completes the description directly. Two
    // or more open a search limited to this product's sellable packagings.
    if (linha.value(3).toInt() == 1) {
        kv::DefineTextoControle(embalagem, linha.value(1).toString());
        if (descricao)
            kv::DefineTextoControle(descricao,
                                    kv::TextoControle(descricao) + QLatin1Char(' ') + linha.value(2).toString());
        return true;
    }
    const QString buscaEmbalagem =
        QStringLiteral("select procod as Código,uvessegcod as Embalagem,"
                       "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as Descrição,"
                       "proref as Referência,uve_cod_barras as Código_Barras,"
                       "f_qtdedisp(procod,uvessegcod,uveestempparcod,'GC','VE') as Estoque "
                       "from pro join seg on procod = ")
        + QString::number(codigoProduto)
        + QStringLiteral(" and segcod=prosegcod join marcas on marcascod=promarcascod "
                         "join uve on procod=uveestprocod and uveestempparcod=")
        + empresa
        + QStringLiteral(" and uvecom='S' join est on estprocod=uveestprocod and estempparcod=uveestempparcod "
                         "and estdispven='S' join sseg on ssegcod=uvessegcod ")
        + juncaoLivro
        + QStringLiteral("where Cast((segdes||' '||marcasdes||' '||ssegdes) as VarChar(254)) like :0 "
                         "order by Descrição ");
    // The search filters on the description through :0, and its result becomes this routine's
    // result.
    return Localiza(nullptr, {produto, embalagem}, descricoes, buscaEmbalagem, true, true, true);
}

void TrocaReferenciaPorCodigo(TField *alvo, int fornecedor, int empresa)
{
    trocaReferencia(alvo->AsString(), fornecedor, empresa, [alvo](int codigo) { alvo->SetAsInteger(codigo); },
                    [alvo] { alvo->Clear(); });
}

void TrocaReferenciaPorCodigo(QWidget *alvo, int fornecedor, int empresa)
{
    trocaReferencia(
        kv::TextoControle(alvo), fornecedor, empresa,
        [alvo](int codigo) { kv::DefineTextoControle(alvo, QString::number(codigo)); },
        [alvo] { kv::DefineTextoControle(alvo, QString()); });
}

namespace kv {

QList<QLineEdit *> Edits(const QList<QWidget *> &controles)
{
    QList<QLineEdit *> edits;
    // Controls that are not QLineEdit are dropped, so with mixed controls the positions shift.
    for (QWidget *c : controles)
        if (auto *e = qobject_cast<QLineEdit *>(c))
            edits << e;
    return edits;
}

void RegistraCamposCodigo()
{
    // The code is stored as given, leading zeros included; a null dependent stores the code alone.
    LembraCodigoCopia = [](const QString &codigo, QLineEdit *dependente) {
        CodigoLembrado = codigo;
        if (dependente)
            GuardaTextos({dependente}, QStringLiteral("r"));
    };
}

} // namespace kv
