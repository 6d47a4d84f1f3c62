/*
 * Validates a screen's code fields against the database and fills their description controls. Each
 * field validator begins with comeca, which does nothing while a lookup is open and clears the
 * targets for an empty code. It then calls valida, which runs the by-code statement and either
 * fills the targets or calls back into the lookup chosen by the caller. Success and empty codes
 * both set the shared LembrarCodigo flag. The grid validator follows the same path over TField
 * targets. The file also holds a pre-save check, a statement-to-controls filler, a confirmed
 * delete and a guard for code lists spliced into SQL.
 */
#include "core/ValidacaoCodigo.h"

#include "core/CodigoDigitado.h"
#include "core/DialogosBusca.h"
#include "core/EstadoInterface.h"
#include "core/FormBusca.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "core/TextoControles.h"
#include "core/ValoresTexto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

namespace validacaocodigo {

// True only when the form's active control is the given button; a null button or a widget with no
// form gives false. The result is passed to the lookups as proximo.
bool botaoAtivo(QWidget *codigo, TWinControl *botao)
{
    TForm *form = kv::formOf(codigo);
    return botao && form && form->ActiveControl() == botao;
}

// The lookup to open for an unknown code: given whether the by-code
// statement has several columns, returns the lookup's result.
using AbreBusca = std::function<bool(bool variasColunas)>;

// The values are compared as display texts. A list result means the statement has several columns,
// and those are copied pairwise up to the shorter of values and targets: with three columns and
// two targets, the third column is dropped. A missing code hands the column shape to abreBusca and
// returns whatever the lookup returns.
bool valida(QWidget *codigo, const QString &texto, const QList<QWidget *> &alvos, const QString &sqlCodigo,
            const AbreBusca &abreBusca)
{
    const QVariant textos = VariantsParaTexto(RetornaValor(sqlCodigo, texto));
    const bool variasColunas = textos.typeId() == QMetaType::QVariantList;
    if (kv::CodigoInexistente(textos))
        return abreBusca(variasColunas);
    if (variasColunas) {
        const QVariantList lista = textos.toList();
        for (int i = 0; i < alvos.size() && i < lista.size(); ++i)
            kv::DefineTextoControle(alvos[i], lista[i].toString());
    } else if (!alvos.isEmpty()) {
        kv::DefineTextoControle(alvos.first(), textos.toString());
    }
    LembrarCodigo = true;
    return true;
}

// The steps every validator starts with; returns false when done.
bool comeca(QWidget *codigo, const QList<QWidget *> &alvos, bool &resultado)
{
    // resultado is set before any early exit, so a caller that returns it after a false comeca
    // always returns false.
    resultado = false;
    if (PesquisaAberta)
        return false;
    // An empty code clears every target and sets LembrarCodigo, so the clearing counts as a
    // completed validation.
    if (kv::TextoControle(codigo).isEmpty()) {
        kv::EsvaziaControles(alvos);
        LembrarCodigo = true;
        return false;
    }
    return true;
}

void editaGrade(TDataSet *dados)
{
    // A record already being edited or inserted is left in its state; calling Edit on an inserting
    // row would not be wanted. A null dataset is skipped.
    if (dados && dados->State() != dsEdit && dados->State() != dsInsert)
        dados->Edit();
}

} // namespace validacaocodigo

using namespace validacaocodigo;

namespace kv {

bool CodigoInexistente(const QVariant &textos)
{
    // With several columns only the first one decides. For example, ("0", "Loja") and ("", "x")
    // both count as missing, whatever the other columns hold.
    if (textos.typeId() == QMetaType::QVariantList) {
        const QVariantList lista = textos.toList();
        const QString primeiro = lista.isEmpty() ? QString() : lista.first().toString();
        return primeiro.isEmpty() || primeiro == QLatin1String("0") || primeiro == QLatin1String("0,00")
               || primeiro == QLatin1String("00:00") || primeiro == QLatin1String("01/01/1500 00:00:00");
    }
    const QString texto = textos.toString();
    return texto.isEmpty() || texto == QLatin1String("0") || texto == QLatin1String("0,00")
           || texto == QLatin1String("01/01/1500") || texto == QLatin1String("00:00")
           || texto == QLatin1String("01/01/1500 00:00");
}

bool ValidaCodigoDestaque(QWidget *codigo, const QList<QWidget *> &alvos, const QString &sqlCodigo,
                          const QString &sqlBusca, TWinControl *botao, bool preencheEmOrdem, bool adicionaLimite,
                          const TLookupDestaque *destaque)
{
    bool resultado;
    if (!comeca(codigo, alvos, resultado))
        return resultado;
    // proximo is read here, before the by-code query and any lookup run, and the lookups receive
    // that value.
    const bool proximo = botaoAtivo(codigo, botao);
    return valida(codigo, TextoControle(codigo), alvos, sqlCodigo, [&](bool variasColunas) {
        // A one-column statement opens AbrirPesquisa. With several columns, LocalizaDestaque is
        // opened when a highlight rule is given, and Localiza otherwise.
        if (!variasColunas)
            return AbrirPesquisa(nullptr, {codigo}, alvos, sqlBusca, proximo, preencheEmOrdem, adicionaLimite,
                                 destaque);
        if (destaque)
            return LocalizaDestaque(nullptr, {codigo}, alvos, sqlBusca, proximo, preencheEmOrdem, destaque->Campo,
                                    destaque->Valor, destaque->Cor, adicionaLimite);
        return Localiza(nullptr, {codigo}, alvos, sqlBusca, proximo, preencheEmOrdem, adicionaLimite);
    });
}

} // namespace kv

bool ValidaCodigo(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &alvos, const QString &sqlCodigo,
                  const QString &sqlBusca, TWinControl *botao, bool preencheEmOrdem, bool adicionaLimite)
{
    bool resultado;
    if (!comeca(codigo, alvos, resultado))
        return resultado;
    // A code whose key is a number reaches the by-code statement only as
    // one whole number: "1,2" or "12a" is refused naming the field.
    if (!kv::CodigoInteiro(kv::TextoControle(codigo).trimmed()) && kv::ChaveNumerica(sqlBusca).value_or(false))
        kv::RecusaCodigoDigitado(codigo, QString());
    const bool proximo = botaoAtivo(codigo, botao);
    // The lookup lists every row, not only those resembling the typed code.
    return valida(codigo, kv::TextoControle(codigo), alvos, sqlCodigo, [&](bool) {
        // Unlike ValidaCodigoDestaque, the column count is ignored here and the same Localiza
        // always opens, with the data source passed in.
        return Localiza(fonte, {codigo}, alvos, sqlBusca, proximo, preencheEmOrdem, adicionaLimite);
    });
}

bool ValidaCodigoMultiplo(TDataSource *fonte, QWidget *codigo, const QList<QWidget *> &alvos,
                          const QString &sqlCodigo, const QString &sqlBusca, TWinControl *botao, bool preencheEmOrdem,
                          bool adicionaLimite)
{
    bool resultado;
    if (!comeca(codigo, alvos, resultado))
        return resultado;
    const QString texto = kv::TextoControle(codigo);
    const QString digitos = SoDigitos(texto);
    // Any digits in the text replace it in the field, and the full ValidaCodigo path, including
    // its own comeca, then runs on them.
    if (!digitos.isEmpty()) {
        kv::DefineCodigo(codigo, digitos);
        return ValidaCodigo(fonte, codigo, alvos, sqlCodigo, sqlBusca, botao, preencheEmOrdem, adicionaLimite);
    }
    // "VÁRIOS" means a multi-selection was already made, so no lookup opens. The function returns
    // true whatever LocalizaMultipla returns.
    if (texto != QStringLiteral("VÁRIOS"))
        LocalizaMultipla(fonte, {codigo}, alvos, sqlBusca, botaoAtivo(codigo, botao), preencheEmOrdem,
                         adicionaLimite);
    return true;
}

bool ValidaCodigoGrade(TDBGrid *grade, const QList<TField *> &alvos, const QString &sqlCodigo,
                       const QString &sqlBusca, bool preencheEmOrdem)
{
    // A grid without a data source gives a null dataset, which editaGrade skips.
    TDataSet *dados = grade->DataSource() ? grade->DataSource()->DataSet() : nullptr;
    TField *selecionado = grade->SelectedField();
    // An empty cell clears every target field and returns false, just as an empty code field does.
    if (!selecionado || selecionado->IsNull()) {
        editaGrade(dados);
        for (TField *f : alvos)
            f->SetAsString(QString());
        LembrarCodigo = true;
        return false;
    }
    // The cell's raw Value is used as the parameter. The missing-code test uses display texts, but
    // the targets receive the raw values through SetValue.
    const QVariant valores = RetornaValor(sqlCodigo, selecionado->Value());
    if (!kv::CodigoInexistente(VariantsParaTexto(valores))) {
        editaGrade(dados);
        if (valores.typeId() == QMetaType::QVariantList) {
            const QVariantList lista = valores.toList();
            for (int i = 0; i < alvos.size() && i < lista.size(); ++i)
                alvos[i]->SetValue(lista[i]);
        } else if (!alvos.isEmpty()) {
            alvos.first()->SetValue(valores);
        }
        LembrarCodigo = true;
        return true;
    }
    if (!LocalizaGrade(grade, alvos, sqlBusca, false, preencheEmOrdem))
        Abort();
    return true;
}

bool ConfereCodigo(QWidget *controle, const TProvedorSQL &provedor)
{
    // Only data-aware edits are checked; every other control passes.
    auto *edit = dynamic_cast<TDBEdit *>(controle);
    if (!edit)
        return true;
    QString sql;
    // The provider writes the statement into sql; without a provider, or when it leaves sql empty,
    // the check passes. An empty edit also passes.
    if (provedor)
        provedor(controle, 1, sql);
    const QString texto = edit->Text();
    if (sql.isEmpty() || texto.isEmpty())
        return true;
    if (ExisteRegistro(sql, texto))
        return true;
    // The message names the field's DisplayName, falling back to the DataField name when the edit
    // has no field.
    const QString nome = edit->Field() ? edit->Field()->DisplayName() : edit->DataField();
    throw Exception(QStringLiteral("Código \"") + nome + QStringLiteral("\" inexistente!"));
}

void PreencherPorSQL(const QString &sql, const QVariant &parametros, const QList<QWidget *> &controles)
{
    bool vazio = false;
    // For a list of parameters, any single empty one empties every control, and no query runs.
    if (parametros.typeId() == QMetaType::QVariantList) {
        for (const QVariant &p : parametros.toList())
            vazio = vazio || ValorVazio(p);
    } else {
        vazio = ValorVazio(parametros);
    }
    if (vazio) {
        kv::EsvaziaControles(controles);
        return;
    }
    const QVariant valores = RetornaValor(sql, parametros);
    // A one-column result is wrapped in a list, so the loop below fills controls by position in
    // both cases.
    const QVariantList lista =
        valores.typeId() == QMetaType::QVariantList ? valores.toList() : QVariantList{valores};
    for (int i = 0; i < lista.size() && i < controles.size(); ++i)
        kv::DefineTextoControle(controles[i], ValorVazio(lista[i]) ? QString() : VariantParaTexto(lista[i]));
}

void PreencheControles(const QString &sql, const QVariant &parametros, const QList<QWidget *> &controles)
{
    PreencherPorSQL(sql, parametros, controles);
}

bool ExcluirComConfirmacao(TDataSource *fonte, const QString &descricao, const QString &oque)
{
    // The try block covers both the question and Delete, so an error from either is shown and
    // gives false instead of propagating.
    try {
        const QString pergunta = QStringLiteral("tem certeza que deseja excluir ") + oque + QStringLiteral("\r\n\"")
                                 + descricao + QStringLiteral("\"?");
        // Any answer other than the confirming one returns false, and the record is left in place.
        if (Mensagem(pergunta, 1) != 6)
            return false;
        fonte->DataSet()->Delete();
        return true;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return false;
    }
}

namespace validacaocodigo {

// The callers splice the result into statement text (an IN list), so only
// numeric codes and their separating commas may pass.
void exigeCodigosNumericos(const QString &codigos)
{
    // An empty text passes. "12,15" passes, while "12;15" or "12 " raises; the message quotes at
    // most the first 40 characters.
    for (const QChar c : codigos)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(','))
            throw Exception(QStringLiteral("Código inválido: \"%1\". Informe apenas números separados por vírgula.")
                                .arg(codigos.left(40)));
}

} // namespace validacaocodigo

QString CodigosSelecionados(QWidget *codigo, QWidget *lista, bool virgulaInicial)
{
    const QString texto = kv::TextoControle(codigo);
    // Text that is not the mark is returned as typed, never with a leading comma, even when
    // virgulaInicial is set.
    if (texto != QStringLiteral("VÁRIOS")) {
        validacaocodigo::exigeCodigosNumericos(texto);
        return texto;
    }
    const QString codigos = kv::TextoControle(lista);
    validacaocodigo::exigeCodigosNumericos(codigos);
    if (codigos.isEmpty())
        return QString();
    // With virgulaInicial, the list "3,5" becomes ",3,5"; an empty list stays empty in both cases.
    return virgulaInicial ? QLatin1Char(',') + codigos : codigos;
}

QString ParametroURL(const QString &nome, const QString &valor)
{
    if (valor.isEmpty())
        return QString();
    // For example, ("loja", "7") gives "loja=7&"; the value is added as it stands.
    return nome + QLatin1Char('=') + valor + QLatin1Char('&');
}
