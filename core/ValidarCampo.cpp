/*
 * Validates data fields and edit controls by raising exceptions that carry the failing field or
 * control, and handles those exceptions on screen. TExcecaoDataSet and TExcecaoEdit move the focus
 * when they are constructed if asked to. The TratarExcecao handlers focus the control again,
 * optionally switch the page or clear a field, and show the message. Each validator takes an
 * optional message; ou falls back to a built text naming the field when that message is empty.
 */
#include "core/ValidarCampo.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/TextoControles.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"

namespace validarcampo {

QString ou(const QString &mensagem, const QString &construida)
{
    // A caller's message replaces the built one entirely, with no field name added.
    return mensagem.isEmpty() ? construida : mensagem;
}

[[noreturn]] void recusa(TField *campo, const QString &mensagem)
{
    // Field rejections always ask for focus, so the field's control is focused as soon as the
    // exception is built.
    throw TExcecaoDataSet(mensagem, campo, true);
}

QString valor(const kv::Decimal &d)
{
    return d.format(u"#,##0.00");
}

// The bounds rule of Intervalo and TamanhoIntervalo.
void dentroDe(TField *campo, const kv::Decimal &v, const QString &nome, const QString &mensagem,
              const kv::Decimal &minimo, const kv::Decimal &maximo)
{
    // Both bounds are inclusive. With minimo 1 and maximo 10, a value of 1 or 10 passes, 0 raises
    // the "maior que" text and 11 the "menor que" text.
    if (v < minimo)
        recusa(campo, ou(mensagem, QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser maior que ")
                                       + valor(minimo)));
    if (v > maximo)
        recusa(campo, ou(mensagem, QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser menor que ")
                                       + valor(maximo)));
}

QString textoDe(TWinControl *controle)
{
    return kv::TextoControle(controle->Widget());
}

} // namespace validarcampo

using namespace validarcampo;

TExcecaoDataSet::TExcecaoDataSet(const QString &mensagem, TField *campo, bool foco)
    : Exception(mensagem), m_campo(campo)
{
    // The focus moves at construction, before any handler runs, so a caller that catches the
    // exception silently still leaves the focus on the field.
    if (foco && campo)
        campo->FocusControl();
}

TExcecaoEdit::TExcecaoEdit(const QString &mensagem, TWinControl *controle, bool foco)
    : Exception(mensagem), m_controle(controle)
{
    if (foco && controle)
        controle->SetFocus();
}

void ValidarCampo::NaoVazio(TField *campo, const QString &mensagem)
{
    if (campo->AsString().isEmpty())
        recusa(campo, ou(mensagem, QStringLiteral("Preencha o campo: ") + campo->DisplayName()));
}

void ValidarCampo::NaoNulo(TField *campo, const QString &mensagem)
{
    if (campo->IsNull())
        recusa(campo, ou(mensagem, QStringLiteral("Preencha o campo: ") + campo->DisplayName()));
}

void ValidarCampo::MaiorQueZero(TField *campo, const QString &mensagem)
{
    // Zero and negative values are refused alike.
    if (campo->AsDecimal() <= kv::Decimal())
        recusa(campo, ou(mensagem, QStringLiteral("O campo: ") + campo->DisplayName()
                                       + QStringLiteral(" deve ser maior que zero")));
}

void ValidarCampo::NaoNuloMaiorQueZero(TField *campo, const QString &mensagem)
{
    // NaoNulo runs first, so a null field reports the fill-in text; the same custom message, if
    // given, is used by both checks.
    NaoNulo(campo, mensagem);
    MaiorQueZero(campo, mensagem);
}

void ValidarCampo::Intervalo(TField *campo, const QString &mensagem, const kv::Decimal &minimo,
                             const kv::Decimal &maximo)
{
    // This built message names the field's DisplayLabel, while TamanhoIntervalo names its
    // DisplayName.
    dentroDe(campo, campo->AsDecimal(), campo->DisplayLabel(), mensagem, minimo, maximo);
}

void ValidarCampo::TamanhoIntervalo(TField *campo, const QString &mensagem, const kv::Decimal &minimo,
                                    const kv::Decimal &maximo)
{
    // The length in characters is checked against the bounds: "ABCDE" with bounds 1..4 is refused
    // with the "menor que" text.
    dentroDe(campo, kv::Decimal(int(campo->AsString().size())), campo->DisplayName(), mensagem, minimo, maximo);
}

void ValidarCampo::DataSetNaoVazio(TDataSet *dataSet, const QString &mensagem)
{
    // Only the given message is raised, with no built default and no field to focus.
    if (dataSet->IsEmpty())
        throw Exception(mensagem);
}

void ValidarEdit::EditNaoVazio(TWinControl *controle, const QString &mensagem, bool foco)
{
    if (textoDe(controle).isEmpty())
        throw TExcecaoEdit(ou(mensagem, QStringLiteral("Preencha o campo: ") + controle->Hint()), controle, foco);
}

void ValidarEdit::EditMaiorQueZero(TWinControl *controle, const QString &mensagem, bool foco)
{
    // A text that is no number is refused as such, never read as 0 or as
    // the digits it holds.
    const QString texto = textoDe(controle);
    if (!kv::TextoNumerico(texto))
        throw TExcecaoEdit(controle->Hint().isEmpty()
                               ? QStringLiteral("Valor inválido: \"") + texto.trimmed() + QStringLiteral("\".")
                               : ValorInvalidoCampo(controle->Hint()),
                           controle, foco);
    // This runs only after the numeric check, so "0" or "-3" reaches it while "abc" never does.
    if (TextoParaValor(texto) <= kv::Decimal())
        throw TExcecaoEdit(ou(mensagem, QStringLiteral("O campo: ") + controle->Hint()
                                            + QStringLiteral(" deve ser maior que zero")),
                           controle, foco);
}

void ValidarEdit::EditNaoVazioMaiorQueZero(TWinControl *controle, const QString &mensagem, bool foco)
{
    // The emptiness check runs first, so an empty edit reports the fill-in text rather than the
    // invalid-value text.
    EditNaoVazio(controle, mensagem, foco);
    EditMaiorQueZero(controle, mensagem, foco);
}

void ValidarEdit::EditSimOuNao(TWinControl *controle, const QString &descricao)
{
    const QString texto = textoDe(controle);
    // Only an exact uppercase "S" or "N" passes; "s" or " S" are refused, and the focus always
    // moves.
    if (texto != QLatin1String("S") && texto != QLatin1String("N"))
        throw TExcecaoEdit(QStringLiteral("Informe o valor para \"") + descricao
                               + QStringLiteral("\", \"S\" para Sim ou \"N\" para Não"),
                           controle, true);
}

void VerificarCamposObrigatorios(TDataSource *fonte)
{
    TDataSet *ds = fonte ? fonte->DataSet() : nullptr;
    if (!ds)
        return;
    // The first required field found missing raises, so any later missing fields are reported one
    // save at a time.
    for (TField *campo : ds->Fields()) {
        if (!campo->Required())
            continue;
        // Text-like fields count as missing when their text is empty, even when not null; other
        // fields count as missing only when null.
        const bool falta = IsTextLikeType(campo->DataType()) ? campo->AsString().isEmpty() : campo->IsNull();
        if (!falta)
            continue;
        campo->FocusControl();
        throw TExcecaoDataSet(QStringLiteral("É obrigatório o preenchimento do campo \"") + campo->DisplayLabel()
                                  + QLatin1Char('"'),
                              campo, true);
    }
}

void TratarExcecaoEdit(const TExcecaoEdit &e)
{
    if (e.Controle())
        e.Controle()->SetFocus();
    Mensagem(e.Message(), 4);
}

void TratarExcecaoDataSet(const TExcecaoDataSet &e, TPageControl *paginas)
{
    TField *campo = e.Campo();
    // The field's Tag is used as a page index only when it falls within 0 to PageCount-1; Tag 2 on
    // a three-page control shows the third page, and a Tag of -1 leaves the page as it is.
    if (paginas && campo && campo->Tag() >= 0 && campo->Tag() <= paginas->PageCount() - 1)
        paginas->SetActivePageIndex(campo->Tag());
    if (campo)
        campo->FocusControl();
    Mensagem(e.Message(), 4);
}

void TratarExcecaoDataSetLimpar(const TExcecaoDataSet &e, TField *limpar)
{
    // The field is cleared before the message appears, so the user sees it already empty.
    if (limpar)
        limpar->Clear();
    if (e.Campo())
        e.Campo()->FocusControl();
    Mensagem(e.Message(), 4);
}

namespace kv {

std::optional<Decimal> NumeroDoControle(TWinControl *controle, const QString &campo)
{
    const QString texto = textoDe(controle);
    // Text that is not a number raises here, so NumeroDoCampo is reached only with numeric text.
    if (!TextoNumerico(texto))
        throw TExcecaoEdit(ValorInvalidoCampo(campo), controle, true);
    return NumeroDoCampo(texto, campo);
}

std::optional<int> InteiroDoControle(TWinControl *controle, const QString &campo)
{
    try {
        // Only EValorInvalido is turned into TExcecaoEdit, so its handler can focus the control;
        // any other exception passes through unchanged.
        return InteiroDoCampo(textoDe(controle), campo);
    } catch (const EValorInvalido &e) {
        throw TExcecaoEdit(e.message(), controle, true);
    }
}

} // namespace kv
