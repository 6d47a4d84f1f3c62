/*
 * The constructor hooks the code edit and the button, and from then on events drive the binder.
 * Entry records the code's text, a change empties that record and the descriptions, a key press
 * passes through the Space search and the digit filter, and exit checks the typed code before
 * BotaoClick runs. BotaoClick goes to the screen's button handler when there is one, and otherwise
 * to ExecutarLookup. ExecutarLookup takes a button as Sender to mean open a dialog, and the code
 * field to mean check the code. The statements are asked from the provider on each use, kind 1 by
 * code and kind 2 search, and are never stored.
 */
#include "core/TCriadorLookup.h"

#include "core/CamposCodigo.h"
#include "core/CodigoDigitado.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "core/TFormL.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValoresTexto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QAbstractButton>

#include <algorithm>

TCriadorLookup::TCriadorLookup(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao, TProvedorSQL provedor)
    : QObject(codigo), m_codigo(codigo), m_alvos(alvos), m_botao(botao), m_provedor(std::move(provedor))
{
    // Only a data-aware edit with a data source gives a dataset; otherwise the Space search gets
    // null.
    if (auto *db = dynamic_cast<TDBEdit *>(codigo))
        m_dataSet = db->DataSource() ? db->DataSource()->DataSet() : nullptr;

    // The screen's own handlers win: the binder takes only the free events.
    if (auto *edit = dynamic_cast<kv::EditBase *>(codigo)) {
        if (!edit->OnEnter)
            edit->OnEnter = [this](TObject *s) { EditEnter(s); };
        if (!edit->OnChange)
            edit->OnChange = [this](TObject *s) { EditChange(s); };
        if (!edit->OnExit)
            edit->OnExit = [this](TObject *s) { EditExit(s); };
        if (!edit->OnKeyPress)
            edit->OnKeyPress = [this](TObject *s, QChar &k) { EditKeyPress(s, k); };
    }
    if (botao) {
        if (botao->OnClick) {
            // The screen's handler is stored and BotaoClick calls it in place of ExecutarLookup;
            // the button's own OnClick is left as it was.
            m_botaoHandler = botao->OnClick;
        } else {
            // The button may outlive the code field that owns the binder.
            botao->OnClick = [self = QPointer<TCriadorLookup>(this)](TObject *s) {
                // Checked on each click: once the binder is gone with its code field, a click does
                // nothing.
                if (self)
                    self->BotaoClick(s);
            };
        }
    }
}

TCriadorLookup::TCriadorLookup(QWidget *codigo, const QList<QWidget *> &alvos, TButton *botao, TDataSet *,
                               TProvedorSQL provedor)
    : TCriadorLookup(codigo, alvos, botao, std::move(provedor))
{
}

TCriadorLookup::~TCriadorLookup() = default;

void TCriadorLookup::DefinirDependentes(const QList<QWidget *> &edits)
{
    m_dependentes = edits;
}

void TCriadorLookup::DefinirDestaque(const QString &campo, const QString &valor, TColor cor)
{
    m_destaque = TLookupDestaque{campo, valor, cor};
}

QString TCriadorLookup::TextoCodigo() const
{
    // A code control that is no edit gives an empty text.
    return dynamic_cast<const kv::EditBase *>(m_codigo.data()) ? kv::TextoControle(m_codigo) : QString();
}

QString TCriadorLookup::SQLPorCodigo() const
{
    return sql(1);
}

QString TCriadorLookup::SQLBusca() const
{
    return sql(2);
}

bool TCriadorLookup::CodigoAlterado() const
{
    // EditChange empties the entry text, so after any typing every code whose TiraZerosEsquerda
    // result is not empty counts as changed.
    return TiraZerosEsquerda(TextoCodigo()) != m_codigoEntrada;
}

QString TCriadorLookup::CodigosSelecionados() const
{
    QString texto = TextoCodigo();
    // "VÁRIOS" marks a multi-selection, so the codes are read from the first target control.
    if (texto == QStringLiteral("VÁRIOS"))
        texto = m_alvos.isEmpty() ? QString() : kv::TextoControle(m_alvos.first());
    if (texto.isEmpty())
        return QString();
    // The list goes into statement text: each value's quotes are doubled so
    // that pasted text stays inside its literal.
    texto.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Example: "1,5" gives '1','5', and O'B gives 'O''B'.
    return QLatin1Char('\'') + texto.replace(QLatin1Char(','), QStringLiteral("','")) + QLatin1Char('\'');
}

void TCriadorLookup::EditEnter(TObject *)
{
    SaiCampoCodigo(m_codigo, m_alvos);
    EntraCampo(m_codigo);
    // The raw text on entry is what ExecutarLookup compares to skip a lookup of an unchanged code.
    m_codigoEntrada = kv::TextoControle(m_codigo);
}

void TCriadorLookup::EditChange(TObject *)
{
    VerificaCodigoAlterado(m_codigo, m_alvos);
    // With the entry text emptied, the next exit looks the code up again, even when it was typed
    // back to the same value.
    m_codigoEntrada.clear();
    if (!m_dependentes.isEmpty())
        VerificaCodigoAlterado(m_codigo, m_dependentes);
}

void TCriadorLookup::EditKeyPress(TObject *, QChar &Key)
{
    EspacoBusca(m_codigo, Key, m_dataSet, m_botao.data());
    // A key the digits take needs no answer about the key column.
    QChar filtrada = Key;
    SoNumero(filtrada);
    // The short-circuit means SoDigitos, which may build the search statement, is read only for
    // keys SoNumero altered. Example: a letter typed on a numeric key is replaced by SoNumero's
    // result, and on a text key the letter stays.
    if (filtrada != Key && SoDigitos)
        Key = filtrada;
}

void TCriadorLookup::EditExit(TObject *)
{
    // Refused before the code is emptied: the field keeps what was typed.
    ConfereCodigoDigitado();
    try {
        SaiCampo(m_codigo);
        if (!kv::TextoControle(m_codigo).isEmpty())
            BotaoClick(m_codigo);
    } catch (...) {
        // Any exception from the exit or the lookup empties the code before it goes on to the
        // caller.
        kv::EsvaziaCodigo(m_codigo);
        throw;
    }
}

void TCriadorLookup::BotaoClick(TObject *Sender)
{
    if (m_botaoHandler)
        m_botaoHandler(Sender);
    else
        ExecutarLookup(Sender);
}

TCriadorLookup::OpcaoDigitos::operator bool() const
{
    // A value the screen set wins; unset, the key column is asked again on every read, since
    // nothing is cached.
    return m_definida ? *m_definida : m_dono.chaveNumerica();
}

bool TCriadorLookup::chaveNumerica() const
{
    // A statement that cannot be opened (yet) takes digits, as codes mostly
    // are; it is asked again the next time.
    return kv::ChaveNumerica(sql(2)).value_or(true);
}

void TCriadorLookup::ConfereCodigoDigitado() const
{
    // A field of text codes (letters) or searched as text has no number to
    // read; "VÁRIOS" is the mark of a multi-selection; a text without a
    // digit in a multi-selection field opens the multi-selection.
    if (!PorCodigo)
        return;
    const QString texto = kv::TextoControle(m_codigo).trimmed();
    // Example: "12a" with a numeric key passes each test and reaches the refusal, while "12" or an
    // empty field returns here.
    if (texto.isEmpty() || kv::CodigoInteiro(texto) || texto == QStringLiteral("VÁRIOS") || !SoDigitos)
        return;
    if (MultiSelecao && ::SoDigitos(texto).isEmpty())
        return;
    kv::RecusaCodigoDigitado(m_codigo, Rotulo);
}

QString TCriadorLookup::sql(quint8 tipo) const
{
    QString texto;
    // Without a provider both kinds give an empty statement.
    if (m_provedor)
        m_provedor(m_codigo.data(), tipo, texto);
    return texto;
}

bool TCriadorLookup::ExecutarLookup(TObject *Sender)
{
    const TLookupDestaque *destaque = m_destaque ? &*m_destaque : nullptr;
    // The order matters: multi-selection wins over the highlight, and the plain search is the last
    // choice.
    if (qobject_cast<QAbstractButton *>(Sender)) {
        const QString busca = sql(2);
        if (MultiSelecao)
            return LocalizaMultipla(nullptr, {m_codigo}, m_alvos, busca, true, true, false);
        if (destaque)
            return LocalizaDestaque(nullptr, {m_codigo}, m_alvos, busca, true, true, destaque->Campo,
                                    destaque->Valor, destaque->Cor, true);
        return Localiza(nullptr, {m_codigo}, m_alvos, busca, true, true, true);
    }

    auto *codigo = qobject_cast<QWidget *>(Sender);
    // A screen's own exit that runs the lookup passes here.
    if (codigo == m_codigo)
        ConfereCodigoDigitado();
    SaiCampo(Sender);
    const QString texto = kv::TextoControle(codigo);
    // An empty code runs no statement; it sets LembrarCodigo and returns false.
    if (texto.isEmpty()) {
        LembrarCodigo = true;
        return false;
    }
    // An unchanged code is still looked up when the first description is empty. Example: entry
    // "15", left as "15" with a blank description, goes on to the query.
    const bool semDescricao = !m_alvos.isEmpty() && kv::TextoControle(m_alvos.first()).isEmpty();
    if (m_codigoEntrada == TiraZerosEsquerda(texto) && !semDescricao) {
        // The same code: the descriptions saved on entry come back.
        GuardaTextos(kv::Edits(m_alvos), QStringLiteral("p"));
        LembrarCodigo = true;
        return false;
    }
    const QString busca = sql(2);
    // A field searched as text uses only the search statement; the by-code statement is not asked.
    if (!PorCodigo)
        return PesquisarTexto(codigo, busca);
    const QString porCodigo = sql(1);
    if (MultiSelecao)
        return ValidaCodigoMultiplo(nullptr, codigo, m_alvos, porCodigo, busca, m_botao.data(), true, false);
    return ValidarCodigo(codigo, porCodigo, busca);
}

bool TCriadorLookup::ValidarCodigo(QWidget *codigo, const QString &sqlCodigo, const QString &sqlBusca)
{
    return kv::ValidaCodigoDestaque(codigo, m_alvos, sqlCodigo, sqlBusca, m_botao.data(), true, true,
                                    m_destaque ? &*m_destaque : nullptr);
}

bool TCriadorLookup::PesquisarTexto(QWidget *codigo, const QString &sqlBusca)
{
    const QString texto = kv::TextoControle(codigo);
    // PesquisaAberta refuses a second search while one is open; Fecha clears it on every return
    // and every throw.
    if (texto.isEmpty() || PesquisaAberta)
        return false;
    PesquisaAberta = true;
    struct Fecha {
        ~Fecha() { PesquisaAberta = false; }
    } fecha;
    auto form = std::make_unique<TFormL>();
    TQuery &q = form->QueryLoc;
    // The dialog lists at most 50 rows.
    const QString sql = kv::ComLimite(sqlBusca, true, 50);
    q.SQL.SetText(sql);

    // The statement's first column, without its alias, is searched.
    const qsizetype select = sql.indexOf(QStringLiteral("select"), 0, Qt::CaseInsensitive);
    // Example: "select muncod as Codigo,mundes from mun" gives " muncod as Codigo", then "
    // muncod", and "muncod" once trimmed.
    QString coluna = sql.mid(select < 0 ? 0 : select + 6);
    coluna = coluna.left(coluna.indexOf(QLatin1Char(',')));
    if (const qsizetype as = coluna.indexOf(QStringLiteral(" as "), 0, Qt::CaseInsensitive); as >= 0)
        coluna = coluna.left(as);
    form->ReconstroiPara(coluna.trimmed());

    // The text as typed first (literally: "_" and "%" are no wildcards
    // here); when nothing matches, every row.
    kv::LigaPadrao(q, EscapaLike(texto));
    // The escaped text is tried first; only an empty result reopens with "%".
    AbreTabela(&q);
    if (q.IsEmpty()) {
        q.Close();
        kv::LigaPadrao(q, QStringLiteral("%"));
        q.Open();
    }
    if (q.IsEmpty()) {
        Mensagem(QStringLiteral("Listagem vazia!"), 8);
        kv::EsvaziaCodigo(codigo);
        kv::EsvaziaControles(m_alvos);
        kv::FocaSePossivel(codigo);
        return false;
    }
    // A single row is taken without a dialog. With more rows the user picks one, and a query found
    // closed afterwards means the choice was dropped.
    if (q.RecordCount() > 1) {
        kv::ConfiguraColunas(form->DBGridB, &q, nullptr, true);
        form->ConfiguraAoMostrar = false;
        form->ShowModal();
        if (!q.Active()) {
            kv::FocaSePossivel(codigo);
            return false;
        }
    }
    // The first column goes to the code and the next ones to the targets in order; targets past
    // the last column are emptied. Example: with 2 columns and 3 targets, the first target gets
    // column 2 and the other two become empty.
    kv::DefineCodigo(codigo, VariantParaTexto(q.Fields()[0]->Value()));
    for (int j = 0; j < m_alvos.size(); ++j)
        kv::DefineTextoControle(m_alvos[j], j + 1 < q.FieldCount() ? VariantParaTexto(q.Fields()[j + 1]->Value())
                                                                   : QString());
    LembrarCodigo = true;
    return true;
}
