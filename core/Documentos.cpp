/*
 * Validates and formats Brazilian CPF and CNPJ numbers, state registrations, access keys,
 * check-digit codes and CMC7 cheque lines. Each entry strips punctuation first and leaves the CPF,
 * CNPJ and state-registration arithmetic to kv::docs; the modulus-11 digits of codes and access
 * keys are computed here. ValidaDocumento is the shared check that ValidaDocumentoEdit and
 * DocumentoParceiroTravado call. ValidaDocumentoCadastro instead picks its rule by the active
 * screen's name and, while a partner is being inserted, looks the document up in par and in the
 * role table. DecodificaCMC7 screens a line before handing it to LeCMC7, so a wrong length or
 * separator gives an empty value instead of an exception.
 */
#include "core/Documentos.h"

#include "core/FormAtivo.h"
#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/docs/DocumentosFiscais.h"
#include "platform/util/BaseException.h"

#include <QLineEdit>
#include <QStringList>

namespace {

// The plain CPF rule: eleven equal digits pass, as their arithmetic does.
bool documentosCpf(const QString &doc)
{
    // Both check digits are computed from the first nine characters and compared as text with the
    // last two, so any length other than eleven fails.
    return doc.size() == 11 && kv::docs::digitosCpf(doc.left(9)) == doc.mid(9);
}

// The partner registers refuse the never-issued numbers as well.
bool documentosCnpjCadastro(const QString &doc)
{
    // ContemLetras comes first, so an alphanumeric CNPJ is refused here whatever its digits; only
    // numeric CNPJs pass this register rule.
    return !ContemLetras(doc) && kv::docs::cnpjValido(doc) && doc != u"00000000000000";
}

// Kind "A" read by length; letters are in capitals already.
QString documentosTipo(const QString &doc, const QString &tipo)
{
    // Only kind "A" is resolved, for example an 11-character text to "F" and a 14-character one to
    // "J"; every other kind comes back unchanged.
    if (tipo == u"A")
        return doc.size() < 12 ? QStringLiteral("F") : QStringLiteral("J");
    return tipo;
}

// Delphi's Insert: a position past the end appends.
void documentosInsere(QString &s, QChar c, int posicao)
{
    // Positions are 1-based: position 4 inserts before the fourth character (index 3), and on
    // "abc" it becomes index 3, the end.
    s.insert(std::min<qsizetype>(posicao - 1, s.size()), c);
}

} // namespace

bool ValidaDocumento(const QString &texto, const QString &tipo)
{
    // Cleaning happens before the kind is resolved, so "A" is decided by the length without
    // punctuation: "123.456.789-01" leaves 11 characters and is read as a CPF.
    const QString doc = SoAlfanumericos(texto);
    const QString t = documentosTipo(doc, tipo);
    // An alphanumeric CNPJ is checked by its published digits too, like the
    // numeric one (character code minus 48, weights 2 to 9).
    if (t == u"J")
        return kv::docs::cnpjValido(doc);
    if (t == u"F")
        return documentosCpf(doc);
    // Kinds other than F, J and A end here as invalid.
    return false;
}

bool ValidaDocumentoEdit(QLineEdit *edit, const QString &tipo)
{
    const QString doc = SoAlfanumericos(edit->text());
    const QString t = documentosTipo(doc, tipo);
    // The cleaned text and the resolved kind are passed on, so ValidaDocumento sees a kind that is
    // already F or J.
    if (ValidaDocumento(doc, t)) {
        // Only numeric documents are rewritten with punctuation; an alphanumeric CNPJ stays in the
        // edit as typed.
        if (!ContemLetras(doc))
            edit->setText(FormataCNPJCPF(doc));
        return true;
    }
    // The message follows the resolved kind, so with "A" a short text is reported as an invalid
    // CPF and a longer one as an invalid CNPJ.
    Mensagem(t == u"F" ? QStringLiteral("Informe CPF válido.") : QStringLiteral("Informe CNPJ válido."), 4);
    edit->clear();
    edit->setFocus();
    return false;
}

void ValidaDocumentoCadastro(TDataSource *parceiro, TDataSet *papel)
{
    TDataSet *dsParceiro = parceiro->DataSet();
    TField *campo = dsParceiro->FieldByName(QStringLiteral("parcnpjcpf"));
    // The cleaned text serves the checks and the query only; the field's value is not rewritten,
    // just its edit mask at the end.
    const QString doc = SoAlfanumericos(campo->AsString());
    const bool letra = ContemLetras(doc);

    QString rotulo;
    QString mascara;
    bool valido = false;
    // FormEmp takes only a numeric CNPJ, FormFun a CPF or an alphanumeric CNPJ, and any other
    // screen goes by length, up to 11 characters being a CPF.
    const QString form = kv::NomeFormAtivo();
    if (form == u"FormEmp") {
        rotulo = QStringLiteral("CNPJ válido.");
        mascara = MascaraCNPJ;
        valido = documentosCnpjCadastro(doc);
    } else if (form == u"FormFun") {
        // On this screen only a document with a letter and more than 11 characters is taken as a
        // CNPJ; every other document is checked as a CPF.
        if (letra && doc.size() > 11) {
            rotulo = QStringLiteral("CNPJ vílido.");
            mascara = MascaraCNPJAlfanumerico;
            valido = kv::docs::cnpjValido(doc);
        } else {
            rotulo = QStringLiteral("CPF válido.");
            mascara = MascaraCPF;
            valido = kv::docs::cpfValido(doc);
        }
    } else if (doc.size() < 12) {
        // The customer, representative, supplier, seller, driver, promoter,
        // supervisor and checker registers (and any other partner screen).
        rotulo = QStringLiteral("CPF válido.");
        mascara = MascaraCPF;
        valido = kv::docs::cpfValido(doc);
    } else {
        rotulo = QStringLiteral("CNPJ válido.");
        // Above 11 characters the mask and rule follow the presence of a letter; the numeric
        // branch also applies documentosCnpjCadastro.
        mascara = letra ? MascaraCNPJAlfanumerico : MascaraCNPJ;
        valido = letra ? kv::docs::cnpjValido(doc) : documentosCnpjCadastro(doc);
    }

    // An invalid document is reported with the rule's label and Abort is called before the
    // duplicate test and before the mask is set.
    if (!valido) {
        MensagemInforme(rotulo);
        Abort();
    }

    // Registers without a role dataset (supplier, company, employee) have no
    // role table to look the partner up in.
    if (dsParceiro->State() == dsInsert && papel) {
        // The document holds only digits and capitals here.
        const auto achado = AbreConsulta(
            QStringLiteral("Select parcnpjcpf,parcod,pardes from par where parcnpjcpf = :0"), doc);
        if (!achado->IsEmpty()) {
            const int codigo = achado->FieldByName(QStringLiteral("parcod"))->AsInteger();
            // The role table is the dataset's name without its first five characters ("Querycli"
            // gives "cli"), and its key is the dataset's first field, looked up with the partner
            // code.
            const QString tabela = papel->Name().mid(5);
            const QString chave = papel->Fields()[0]->FieldName();
            // Sets the first parameter to the found partner code, so every dataset passed here
            // must take that code first; a dataset that is not a TQuery is left untouched.
            auto reabre = [codigo](TDataSet *ds) {
                auto *q = dynamic_cast<TQuery *>(ds);
                if (!q)
                    return;
                q->Close();
                q->Params[0].SetAsInteger(codigo);
                q->Open();
            };
            const bool temPapel = ExisteRegistro(QStringLiteral("Select ") + chave + QStringLiteral(" from ")
                                                 + tabela + QStringLiteral(" where ") + chave
                                                 + QStringLiteral(" = :0"),
                                             codigo);
            if (temPapel) {
                // A repeat is allowed only on the customer table, matched ignoring case, when the
                // company's configuration row holds "S"; the insert then simply goes on.
                const bool repeteCliente =
                    tabela.compare(u"cli", Qt::CaseInsensitive) == 0
                    && RetornaValor(QStringLiteral("select conf_permite_cpf_repetido from conf where confempparcod =:0 "),
                                    CodigoEmpresa)
                               .toString()
                           == u"S";
                // The insert is cancelled and the role query reopened on the existing partner, so
                // the screen shows the row already registered.
                if (!repeteCliente) {
                    Mensagem(QStringLiteral("Registro já Cadastrado!"), 8);
                    dsParceiro->Cancel();
                    reabre(papel);
                }
            } else {
                const QString pergunta =
                    achado->FieldByName(QStringLiteral("pardes"))->AsString() + QStringLiteral(" (")
                    + FormataCNPJCPF(achado->FieldByName(QStringLiteral("parcnpjcpf"))->AsString())
                    + QStringLiteral(") já está cadastrado como parceiro.") + QStringLiteral("\r\n")
                    + QStringLiteral("Deseja incluir seus dados neste cadastro? ") + QStringLiteral("\r\n")
                    + QStringLiteral("Atenção as alterações efetuadas neste registro serão canceladas!");
                // Answer 6 takes the stored partner: the insert is cancelled and the role query
                // reopened; if the partner has no row there, the partner query is reopened too, a
                // role row inserted and the partner put in edit, so one save adds the role. Any
                // other answer only cancels.
                if (Mensagem(pergunta, 16) == 6) {
                    dsParceiro->Cancel();
                    reabre(papel);
                    if (papel->IsEmpty()) {
                        reabre(dsParceiro);
                        papel->Insert();
                        dsParceiro->Edit();
                    }
                } else {
                    dsParceiro->Cancel();
                }
            }
        }
    }
    // Reached after each outcome of the duplicate test, cancelled inserts included.
    campo->SetEditMask(mascara);
}

bool DocumentoParceiroTravado(const TDataSet &par, const TDataSet *papel)
{
    if (!par.Active())
        return false;
    // A row counts as new while inserting or while its cached status is still usInserted, as after
    // a first save that was refused.
    const auto novo = [](const TDataSet &ds) {
        return ds.Active() && (ds.State() == dsInsert || ds.UpdateStatus() == usInserted);
    };
    const bool alterando = par.State() == dsEdit || (papel && papel->Active() && papel->State() == dsEdit);
    // Locked only while the partner or role row is in edit and neither is new; browsing or
    // inserting leaves the document free.
    if (!alterando || novo(par) || (papel && novo(*papel)))
        return false;
    const QString documento = par.FieldByName(QStringLiteral("parcnpjcpf"))->AsString();
    // Kind "A" picks CPF or CNPJ by length, so an invalid document of either kind stays editable
    // for correction.
    return documento != QLatin1String("00000000000000") && ValidaDocumento(documento, QStringLiteral("A"));
}

void MascaraDocumento(TField *campo)
{
    if (campo->IsNull())
        return;
    const QString texto = campo->AsString();
    // "*" gets no mask; the others follow the same length and letter rule as
    // ValidaDocumentoCadastro.
    if (texto == u"*")
        campo->SetEditMask(QString());
    else if (ContemLetras(texto) && texto.size() > 11)
        campo->SetEditMask(MascaraCNPJAlfanumerico);
    else if (texto.size() < 12)
        campo->SetEditMask(MascaraCPF);
    else
        campo->SetEditMask(MascaraCNPJ);
}

QString FormataCNPJCPF(const QString &texto)
{
    QString s = texto.trimmed();
    // "12345678901" becomes "123.45678901", then "123.456.78901", then "123.456.789-01"; each
    // position counts the separators already inserted.
    if (s.size() == 11) {
        documentosInsere(s, u'.', 4);
        documentosInsere(s, u'.', 8);
        documentosInsere(s, u'-', 12);
    } else {
        // Any other length is laid out as a CNPJ: "12345678901234" becomes "12.345.678/9012-34"; a
        // shorter text gets the remaining separators appended, as documentosInsere caps the
        // position.
        documentosInsere(s, u'.', 3);
        documentosInsere(s, u'.', 7);
        documentosInsere(s, u'/', 11);
        documentosInsere(s, u'-', 16);
    }
    return s;
}

int ConsisteInscricaoEstadual(const QString &inscricao, const QString &uf)
{
    return kv::docs::inscricaoEstadualValida(uf, inscricao) ? 0 : 1;
}

bool InscricaoEstadualInvalida(const QString &inscricao, const QString &uf)
{
    // Compared before trimming and with case, so only the exact text ISENTO is exempt.
    if (inscricao == u"ISENTO")
        return false;
    const QString t = inscricao.trimmed();
    // A São Paulo rural producer's number begins with its letter P; without
    // it the number is read under the industry rule and refused.
    QString numero = SoDigitos(t);
    // The first character is tested on the trimmed text and put back as a capital, so "p-123.456"
    // is checked as "P123456".
    if (t.startsWith(u'P', Qt::CaseInsensitive))
        numero.prepend(u'P');
    return ConsisteInscricaoEstadual(numero, uf) != 0;
}

namespace {

// Modulus-11 digit with weights 2 up to `pesoMaximo` from the right,
// starting again at 2; characters weigh their code minus 48.
int documentosModulo11(const QString &texto, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    // Walks from the last character to the first; with pesoMaximo 8 the weights run 2, 3, up to 8,
    // then 2 again.
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += (texto[i].unicode() - 48) * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 give digit 0, so the result is a single digit from 0 to 9.
    return r < 2 ? 0 : 11 - r;
}

} // namespace

int CodigoComDV(int codigo)
{
    // For 123: 3x2+2x3+1x4 = 16, remainder 5, digit 6, giving "1236"; then 6x2+3x3+2x4+1x5 = 34,
    // remainder 1, digit 0, giving "12360". The second digit covers the first.
    QString texto = QString::number(codigo);
    texto += QString::number(documentosModulo11(texto, 8));
    texto += QString::number(documentosModulo11(texto, 8));
    return StrToInt(texto);
}

QString DigitoChaveAcesso(const QString &chave43)
{
    // Weights 2 to 9 from the right of the 43 characters; the digit comes back as one-character
    // text for comparison with a key's last character.
    return QString::number(documentosModulo11(chave43, 9));
}

bool ValidaChaveAcesso(const QString &chave)
{
    // A blank or a letter still weighs in the check digit's sum, so a key
    // of blanks could pass it: a key is 44 digits before its digit is asked.
    if (chave.size() != 44)
        return false;
    for (const QChar c : chave)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return chave.right(1) == DigitoChaveAcesso(chave.left(43));
}

namespace {

// The separators of the CMC7 layout at their places.
bool separadoresCMC7(const QString &linha)
{
    const auto em = [&linha](int posicao, const char *aceitos) {
        // Position 34 is read without a length check, so the line must already have 34 characters;
        // both callers test the length first.
        return QString::fromLatin1(aceitos).contains(linha[posicao - 1]);
    };
    return em(1, ".<") && em(10, ".<") && em(21, ".>") && em(34, ".:<?C");
}

} // namespace

QStringList LeCMC7(const QString &linha)
{
    if (linha.size() != 34)
        throw Exception(QStringLiteral("Banda CMC7 deve ter 34 caracteres"));
    if (!separadoresCMC7(linha))
        throw Exception(QStringLiteral("CMC7 Inválido"));
    // Zero-based slices: characters 2 to 4 are the bank, 5 to 8 the agency and 14 to 19 the cheque
    // number.
    const QString banco = linha.mid(1, 3);
    const QString agencia = linha.mid(4, 4);
    const QString cheque = linha.mid(13, 6);
    // The account field ends at the 32nd character; its width is 7 for bank 237, 8 for 001 and 10
    // for any other, which then spans characters 23 to 32.
    const int n = banco == u"237" ? 7 : banco == u"001" ? 8 : 10;
    const QString campoConta = linha.mid(32 - n, n);
    bool ok = false;
    // Ten digits do not fit 32 bits; the account is read in 64.
    const qint64 conta = campoConta.toLongLong(&ok);
    if (!ok)
        throw kv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(campoConta));
    // Conversion drops leading zeros and the last digit is split off: "0001234567" gives 1234567
    // and then "123456-7".
    QString textoConta = QString::number(conta);
    textoConta.insert(textoConta.size() - 1, u'-');
    return {banco, agencia, textoConta, cheque};
}

QVariant DecodificaCMC7(const QString &linha)
{
    // Length is tested before separadoresCMC7 reads position 34; an account that is not a number
    // still raises through LeCMC7.
    if (linha.size() != 34 || !separadoresCMC7(linha))
        return QString();
    const QStringList partes = LeCMC7(linha);
    return QVariantList(partes.cbegin(), partes.cend());
}
