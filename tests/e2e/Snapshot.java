package com.orvo.e2e;

import com.orvo.Model.AssociationEnd;
import com.orvo.Model.Attribute;
import com.orvo.Model.Constraint;
import com.orvo.Model.DataType;
import com.orvo.Model.EnumNode;
import com.orvo.Model.Feature;
import com.orvo.Model.GeneralizableElement;
import com.orvo.Model.Import;
import com.orvo.Model.ModelElement;
import com.orvo.Model.MultiplicityType;
import com.orvo.Model.Namespace;
import com.orvo.Model.Operation;
import com.orvo.Model.Parameter;
import com.orvo.Model.Reference;
import com.orvo.Model.StructNode;
import com.orvo.Model.StructuralFeature;
import com.orvo.Model.Tag;
import com.orvo.Model.TypedElement;
import com.orvo.Model.any;

/**
 * Everything a caller can read of the objects of one extent, as one text:
 * two snapshots are equal when a call changed nothing that is visible.
 */
final class Snapshot {
    private Snapshot() {}

    static String of(int extent) {
        StringBuilder out = new StringBuilder();
        for (int e : Coll.walk(ModelElement.xModelModelElement_find_all(extent, true), Coll.MODEL_ELEMENT)) {
            out.append('#').append(e)
                    .append(" name=").append(ModelElement.xModelModelElement_get_name(e))
                    .append(" annotation=").append(ModelElement.xModelModelElement_get_annotation(e))
                    .append(" container=").append(ModelElement.xModelModelElement_get_container(e))
                    .append(" constraints=").append(Coll.walk(ModelElement.xModelModelElement_get_constraints(e), Coll.CONSTRAINT))
                    .append(" required=").append(Coll.walk(ModelElement.xModelModelElement_get_requiredElements(e), Coll.MODEL_ELEMENT))
                    .append(" tags=").append(Coll.walk(ModelElement.xModelModelElement_get_tag(e), Coll.TAG));
            if (Namespace.xModelNamespace_cast(e) != 0) {
                out.append(" contents=").append(Coll.walk(Namespace.xModelNamespace_get_contents(e), Coll.MODEL_ELEMENT));
            }
            if (GeneralizableElement.xModelGeneralizableElement_cast(e) != 0) {
                out.append(" supertypes=").append(Coll.walk(GeneralizableElement.xModelGeneralizableElement_get_supertypes(e), Coll.GENERALIZABLE_ELEMENT))
                        .append(" visibility=").append(GeneralizableElement.xModelGeneralizableElement_get_visibility(e))
                        .append(" abstract=").append(GeneralizableElement.xModelGeneralizableElement_get_isAbstract(e));
            }
            if (com.orvo.Model.Class.xModelClass_cast(e) != 0) {
                out.append(" singleton=").append(com.orvo.Model.Class.xModelClass_get_isSingleton(e));
            }
            if (DataType.xModelDataType_cast(e) != 0) {
                out.append(" typeCode=").append(DataType.xModelDataType_get_typeCode(e));
            }
            if (TypedElement.xModelTypedElement_cast(e) != 0) {
                out.append(" type=").append(TypedElement.xModelTypedElement_get_type(e));
            }
            if (Feature.xModelFeature_cast(e) != 0) {
                out.append(" scope=").append(Feature.xModelFeature_get_scope(e))
                        .append(" featureVisibility=").append(Feature.xModelFeature_get_visibility(e));
            }
            if (StructuralFeature.xModelStructuralFeature_cast(e) != 0) {
                out.append(" multiplicity=").append(StructuralFeature.xModelStructuralFeature_get_multiplicity(e))
                        .append(" changeable=").append(StructuralFeature.xModelStructuralFeature_get_isChangeable(e));
            }
            if (Attribute.xModelAttribute_cast(e) != 0) {
                out.append(" derived=").append(Attribute.xModelAttribute_get_isDerived(e));
            }
            if (Reference.xModelReference_cast(e) != 0) {
                out.append(" referencedEnd=").append(Reference.xModelReference_get_referencedEnd(e))
                        .append(" exposedEnd=").append(Reference.xModelReference_get_exposedEnd(e));
            }
            if (AssociationEnd.xModelAssociationEnd_cast(e) != 0) {
                out.append(" endMultiplicity=").append(AssociationEnd.xModelAssociationEnd_get_multiplicity(e))
                        .append(" aggregation=").append(AssociationEnd.xModelAssociationEnd_get_aggregation(e));
            }
            if (Parameter.xModelParameter_cast(e) != 0) {
                out.append(" direction=").append(Parameter.xModelParameter_get_direction(e))
                        .append(" parameterMultiplicity=").append(Parameter.xModelParameter_get_multiplicity(e));
            }
            if (Operation.xModelOperation_cast(e) != 0) {
                out.append(" exceptions=").append(Coll.walk(Operation.xModelOperation_get_exceptions(e), Coll.EXCEPTION));
            }
            if (Import.xModelImport_cast(e) != 0) {
                out.append(" imported=").append(Import.xModelImport_get_importedNamespace(e));
            }
            if (Constraint.xModelConstraint_cast(e) != 0) {
                out.append(" expression=").append(Constraint.xModelConstraint_get_expression(e))
                        .append(" policy=").append(Constraint.xModelConstraint_get_evaluationPolicy(e))
                        .append(" constrained=").append(Coll.walk(Constraint.xModelConstraint_get_constrainedElements(e), Coll.MODEL_ELEMENT));
            }
            if (Tag.xModelTag_cast(e) != 0) {
                out.append(" tagId=").append(Tag.xModelTag_get_tagId(e))
                        .append(" values=").append(Coll.walk(Tag.xModelTag_get_values(e), Coll.ANY))
                        .append(" elements=").append(Coll.walk(Tag.xModelTag_get_elements(e), Coll.MODEL_ELEMENT));
            }
            out.append('\n');
        }
        for (int m : Coll.walk(MultiplicityType.xModelMultiplicityType_find_all(extent, false), Coll.MULTIPLICITY_TYPE)) {
            out.append("multiplicity #").append(m)
                    .append(' ').append(MultiplicityType.xModelMultiplicityType_get_lower(m))
                    .append("..").append(MultiplicityType.xModelMultiplicityType_get_upper(m))
                    .append(" ordered=").append(MultiplicityType.xModelMultiplicityType_get_is_ordered(m))
                    .append(" unique=").append(MultiplicityType.xModelMultiplicityType_get_is_unique(m)).append('\n');
        }
        for (int a : Coll.walk(any.xModelany_find_all(extent, false), Coll.ANY)) {
            out.append("any #").append(a)
                    .append(" type=").append(any.xModelany_get_type(a))
                    .append(" int=").append(any.xModelany_get_intVal(a))
                    .append(" str=").append(any.xModelany_get_strVal(a)).append('\n');
        }
        for (int n : Coll.walk(EnumNode.xModelEnumNode_find_all(extent, false), Coll.ENUM_NODE)) {
            out.append("enum #").append(n).append(" members=");
            for (int i = 0; i < EnumNode.xModelEnumNode_size_members(n); i++) {
                out.append(EnumNode.xModelEnumNode_get_members_loc(n, i)).append(',');
            }
            out.append('\n');
        }
        for (int n : Coll.walk(StructNode.xModelStructNode_find_all(extent, false), Coll.STRUCT_NODE)) {
            out.append("struct #").append(n)
                    .append(" members=").append(Coll.walk(StructNode.xModelStructNode_get_members(n), Coll.STRUCT_MEMBER)).append('\n');
        }
        return out.toString();
    }
}
