/*
 * Fills a partner dataset's fields from two public lookups: the address of a CEP and the company
 * data of the CNPJ dialog. Both write columns by name through FieldByName and look up the
 * municipality in the mun table, showing its name and state in the two edits they are given. The
 * CEP fill runs only while the dataset is being edited or inserted. The import writes fields
 * without checking the dataset's state.
 */
#include "registers/ConsultasParceiro.h"

#include "core/ComponentesDiversos.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ConsultaEndereco.h"
#include "registers/TFormConsultaCNPJReceita2.h"

#include <QVariantList>

namespace kv {

void PreencheEnderecoCEP(TDataSet *dados, const CamposEndereco &campos, TEdit *descricao, TEdit *uf,
                         bool maiusculas)
{
    auto campo = [dados](const char *nome) { return dados->FieldByName(QString::fromLatin1(nome)); };
    // Fields can only be written in edit or insert, so in any other state nothing happens.
    if (dados->State() != dsEdit && dados->State() != dsInsert)
        return;
    // On an edit, an unchanged CEP keeps the stored address. On an insert the old value is not
    // compared.
    if (dados->State() == dsEdit && campo(campos.cep)->Value() == campo(campos.cep)->OldValue())
        return;
    // A street the user already typed is never overwritten.
    if (!campo(campos.rua)->AsString().trimmed().isEmpty())
        return;
    Aguarde(2);
    try {
        // The lookup runs in the constructor. The edits are cleared only after it returns, so a
        // throw here leaves fields and descriptions as they were.
        const TConsultaCEP consulta(campo(campos.cep)->AsString());
        descricao->Clear();
        uf->Clear();
        campo(campos.rua)->SetAsString(maiusculas ? consulta.Logradouro.toUpper() : consulta.Logradouro);
        campo(campos.bairro)->SetAsString(maiusculas ? consulta.Bairro.toUpper() : consulta.Bairro);
        bool numero = false;
        // A code that is not a number, such as "abc", leaves numero false, so the municipality
        // becomes 0 and no lookup follows.
        const int municipio = consulta.IBGE.toInt(&numero);
        campo(campos.municipio)->SetAsInteger(numero ? municipio : 0);
        if (numero && municipio > 0) {
            const QVariantList d =
                RetornaValor(QStringLiteral("select mundes,munufsigla from mun where muncod=:0"), municipio).toList();
            // A missing row yields empty texts through value().
            descricao->SetText(d.value(0).toString());
            uf->SetText(d.value(1).toString());
        }
    } catch (const kv::BaseException &erro) {
        // The wait form is closed before the message on failure, and after the try on success, so
        // both exits close it.
        FechaAguarde();
        Mensagem(erro.message(), 4);
        return;
    }
    FechaAguarde();
}

void ImportaDadosReceita(TDataSet *parceiro, const TFormConsultaCNPJReceita2 &consulta, TEdit *municipio, TEdit *uf)
{
    auto par = [parceiro](const char *nome) { return parceiro->FieldByName(QString::fromLatin1(nome)); };
    par("pardes")->SetAsString(consulta.Edit_Nome->Text());
    par("parfan")->SetAsString(consulta.Edit_Fantasia->Text());
    // The parts are joined with single spaces even when the number or complement is empty.
    par("parrua")->SetAsString(consulta.Edit_Endereco->Text() + QStringLiteral(" ") + consulta.Edit_Numero->Text()
                               + QStringLiteral(" ") + consulta.Edit_Complemento->Text());
    const QString fone = SoDigitos(consulta.Edit_Fone->Text());
    // "(11) 3333-4444" becomes "1133334444", so the DDD is "11" and the number "33334444".
    par("pardddfone")->SetAsString(fone.left(2));
    par("parfone")->SetAsString(fone.mid(2));
    par("paremail")->SetAsString(consulta.Edit_email->Text());
    par("parcep")->SetAsString(SoDigitos(consulta.Edit_Cep->Text()));
    par("parbai")->SetAsString(consulta.Edit_Bairro->Text());
    municipio->SetText(consulta.Edit_Minicipio->Text());
    uf->SetText(consulta.Edit_UF->Text());
    // A name and state with no exact match give null, which toInt turns into 0.
    par("parmuncod")->SetAsInteger(
        RetornaValor(QStringLiteral("select muncod from mun where mundes =:0 and munufsigla = :1"),
                     QVariantList{consulta.Edit_Minicipio->Text(), consulta.Edit_UF->Text()})
            .toInt());
    par("parpaiscod")->SetAsInteger(1058);
}

} // namespace kv
